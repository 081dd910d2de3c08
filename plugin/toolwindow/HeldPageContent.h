// The page content that the tool window's image list points into. Image elements are valid
// only while their content is acquired, and the list outlives the walk that gathered it
// (thumbnails, a save, a locate come later), so the page and its content stay acquired until
// the list is emptied or refilled.
#pragma once

#include "sdk/CoreTypes.h"

class HeldPageContent {
  public:
    HeldPageContent() = default;
    // Unloading forgets what is held: the host may already be gone.
    ~HeldPageContent() = default;
    HeldPageContent(const HeldPageContent&) = delete;
    HeldPageContent& operator=(const HeldPageContent&) = delete;

    // Releases what is held, then acquires the page of doc numbered like viewedPage and its
    // content. Raises the host's error when either cannot be acquired; nothing is held then.
    PDEContent acquire(AVDoc doc, PDPage viewedPage);
    // Releases the content and the page while their document is still the active one; a
    // document that has gone took its pages and contents with it, so they are only forgotten.
    void release();

    // Drops what is held without a word to the host, for a window going down with its owner:
    // the host, its document with it, may be half gone, and a stale handle must not outlive
    // it to be released into a later document.
    void forget();

    bool held() const { return content_ != nullptr; }
    AVDoc document() const { return doc_; }
    // Changes with every acquire and release: a caller that ran a dialog in between can tell
    // that the list it was working on has been replaced.
    unsigned generation() const { return generation_; }

  private:
    AVDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
    unsigned generation_ = 0;
};
