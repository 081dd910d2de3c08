/*
 * Builds the script steps that work the plug-in's preferences dialog as a person would. Nothing
 * happens when a step is made or queued: it runs later against the script's current window, and
 * each step looks its controls up at that moment. The queue has to move from the page range dialog
 * to the preferences dialog before the control steps can find anything.
 */
#include "viewer/cli/PluginDialogs.h"

#include <string>

#include "platform/win/WinShell.h"

namespace viewer::cli {

// A step that sets a check box to the wanted state by clicking it when it differs.
Script::StepFn setCheck(int id, bool on) {
    // Captured by value, because the step outlives this call.
    return [id, on](Script& script, std::string& problem) {
        HWND box = user::FindControl(script.current(), id);
        if (box == nullptr) {
            problem = "no check box " + std::to_string(id);
            return Script::Result::Failed;
        }
        // A box in any state but checked counts as off. The click is tried only when the states
        // differ, so a box already right succeeds even if it cannot be clicked.
        if ((user::CheckState(box) == BST_CHECKED) != on && !user::Click(box)) {
            problem = "check box " + std::to_string(id) + " cannot be clicked";
            return Script::Result::Failed;
        }
        return Script::Result::Done;
    };
}

// The byte-order buttons are enabled only while "TIFF 6.0" is chosen, so a person picks TIFF
// for a moment to set them, then goes back to the format that was chosen.
Script::StepFn setByteOrder(bool littleEndian) {
    return [littleEndian](Script& script, std::string& problem) {
        HWND combo = user::FindControl(script.current(), kPrefsFormat);
        HWND button =
            user::FindControl(script.current(), littleEndian ? kPrefsIbmPc : kPrefsMacintosh);
        if (combo == nullptr || button == nullptr) {
            problem = "the preferences dialog has no format list or byte-order button";
            return Script::Result::Failed;
        }
        const int format = user::Selection(combo);
        if (format != kTiffIndex) {
            user::ChooseIndex(combo, kTiffIndex);
        }
        bool clicked = user::Click(button);
        // The format is put back before the click's result is looked at, so a failed click does
        // not leave TIFF chosen. A negative selection means none was chosen, and there is nothing
        // to go back to.
        if (format != kTiffIndex && format >= 0) {
            user::ChooseIndex(combo, format);
        }
        if (!clicked) {
            problem = "the byte-order button cannot be clicked";
            return Script::Result::Failed;
        }
        return Script::Result::Done;
    };
}

void queuePreferenceChanges(const DialogPreferences& wanted, Script& script) {
    script.waitForWindow(kPageRangeCaption);
    script.click(kPageRangeOptions).waitForWindow(kPreferencesCaption);
    if (wanted.littleEndian) {
        script.step("set the byte order", setByteOrder(*wanted.littleEndian));
    }
    if (wanted.psd) {
        script.choose(kPrefsFormat, *wanted.psd ? "Adobe Photoshop" : "TIFF 6.0");
    }
    if (wanted.thumbnail) {
        script.step("set Thumbnail", setCheck(kPrefsThumbnail, *wanted.thumbnail));
    }
    if (wanted.subfolders) {
        script.step("set Make Subfolders", setCheck(kPrefsSubfolders, *wanted.subfolders));
    }
    if (wanted.forms) {
        script.step("set Images in Forms", setCheck(kPrefsForms, *wanted.forms));
    }
    if (wanted.inlineImages) {
        script.step("set Inline Images", setCheck(kPrefsInline, *wanted.inlineImages));
    }
    if (wanted.folder) {
        // The folder browser becomes the current window, so the last wait returns the script to
        // the preferences dialog, where the caller's steps go on.
        script.click(kPrefsBrowse)
            .waitForWindow(kFolderBrowserCaption)
            .replaceText(kFolderBrowserEditId, *wanted.folder)
            .click(kOk)
            .waitForWindow(kPreferencesCaption);
    }
}

}  // namespace viewer::cli
