// What went wrong with the pages and images of a command: a page or an image the host could not
// deliver (skipped), an image whose samples are not all its own (damaged), or an image written
// whole but without something the PDF gives it that is itself unusable, such as a damaged ICC
// profile (noted). The host keeps them, since it raised the errors and knows the damage; a front
// end shows them as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace viewer {

struct ProblemRecord {
    enum class Subject { Page, Image };
    enum class Kind { Skipped, Damaged, Noted };
    Subject subject = Subject::Image;
    int page = 0;   // one-based; 0 when the host could not tell
    int image = 0;  // one-based among the page's image elements; 0 for a page or when unknown
    Kind kind = Kind::Skipped;
    std::string reason;
};

class ProblemLog {
  public:
    // A command starts: the problems of an earlier one are forgotten. Commands may nest.
    void beginCommand();
    void endCommand();
    bool recording() const { return depth_ > 0; }

    // One problem per page or image: a repeat is dropped (a thumbnail and a writer read the
    // same image), except that a graver one replaces it and is reported once more: an image
    // noted and then found damaged, or found damaged and then skipped, because it was not
    // written as the earlier report said after all.
    void record(const ProblemRecord& problem);

    // Damage and notes tell of a file written. Once a front end that writes files turns this
    // on, an image's damage and notes wait until the next file is put in place (filePlaced),
    // and are recorded then; an image skipped meanwhile, or a command that ends first, drops
    // them: that image was not written after all, and is told once, as what it was.
    void holdUntilPlaced(bool on) { holding_ = on; }
    void filePlaced();

    const std::vector<ProblemRecord>& problems() const { return problems_; }
    int count(ProblemRecord::Subject subject, ProblemRecord::Kind kind) const;
    void setSink(std::function<void(const ProblemRecord&)> sink) { sink_ = std::move(sink); }

  private:
    void add(const ProblemRecord& problem);

    int depth_ = 0;
    bool holding_ = false;
    // Damage and notes of an image whose file is not yet in place.
    std::vector<ProblemRecord> held_;
    std::vector<ProblemRecord> problems_;
    // Where the problem of each page or image whose place is known stands in problems_, so
    // that a repeat is found without a search.
    std::unordered_map<std::uint64_t, std::size_t> known_;
    std::function<void(const ProblemRecord&)> sink_;
};

}  // namespace viewer
