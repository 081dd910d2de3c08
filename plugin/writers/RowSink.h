// Where a writer's row loop puts each image row: straight into the file's buffer, or into the
// strips of a compressed image. The loop itself need not know which.
#pragma once

#include <cstddef>

class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void write(const void* row, std::size_t n) = 0;
};

// A RowSink over anything with the same write.
template <class Target>
class RowSinkOf final : public RowSink {
  public:
    explicit RowSinkOf(Target& target) : target_(target) {}
    void write(const void* row, std::size_t n) override { target_.write(row, n); }

  private:
    Target& target_;
};
