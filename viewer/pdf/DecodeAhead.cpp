#include "viewer/pdf/DecodeAhead.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/FileStream.h"
#include "viewer/pdf/ImageSource.h"
#include "viewer/pdf/MemoryBudget.h"
#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfDocument.h"
#include "viewer/pdf/SecondHandle.h"

namespace viewer::pdf {

namespace {

// Bytes a worker decodes between telling the reader how far it got: small enough that the
// reader of a large image starts early, large enough that the telling costs nothing.
constexpr std::uint64_t kChunk = 256 * 1024;
// Images queued or decoded and not yet read, per worker: enough to keep every worker busy
// while the reader catches up, few enough that skipped images cost little.
constexpr std::size_t kImagesPerWorker = 4;

struct Job {
    enum class State { Queued, Running, Done };

    std::uint64_t order = 0;  // position in reading order
    int page = 0;
    ImageElement image;  // the element's attributes; its source holds no document
    std::uint64_t size = 0;
    State state = State::Queued;
    bool abandoned = false;  // nobody will read it: the worker stops and frees it
    bool opened = false;     // the worker has opened the samples, or failed to
    bool redo = false;       // the worker could not decode it as the reader would: read directly
    bool reserved = false;   // holds `size` bytes of the pool
    std::string refusal;     // nothing decodes: why, as opening said
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint64_t ready = 0;  // bytes decoded so far
    std::string damage;       // once the decoded bytes hold zeros for missing data
    std::uint64_t firstZero = 0;
};

struct Waiting {
    int page;
    const ImageElement* image;
};

void collectImages(const PageContent& content, int page, const DecodeAheadOptions& options,
                   std::deque<Waiting>& out) {
    // Marked content nests to any depth: an explicit stack, in drawing order.
    struct Level {
        const PageContent* content;
        std::size_t next;
    };
    std::vector<Level> stack{{&content, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.content->elements.size()) {
            stack.pop_back();
            continue;
        }
        const Element& e = *level.content->elements[level.next++];
        if (e.kind == ElementKind::Container) {
            stack.push_back({&static_cast<const ContainerElement&>(e).content, 0});
        } else if (e.kind == ElementKind::Image) {
            const auto& image = static_cast<const ImageElement&>(e);
            if (image.source != nullptr && image.refusal().empty() && image.dataLength > 0 &&
                image.dataLength >= options.smallestBytes &&
                image.dataLength <= options.poolBytes) {
                out.push_back({page, &image});
            }
        }
    }
}

// Workers share the memory budget with the reader. Past half of it they stop, so that the
// reader's own pages and images find the room they would have had without them.
bool crowding() {
    return memoryInUse() > memoryBudget() / 2;
}

}  // namespace

struct DecodeAhead::Shared {
    int fd = -1;  // the reader's file, our own descriptor of it; closed after the workers end
    std::string password;
    DecodeAheadOptions options;

    std::mutex mutex;
    std::condition_variable work;            // for workers: a job queued, room in the pool, the end
    std::condition_variable progress;        // for the reader: a job opened, decoded further, ended
    std::deque<Waiting> waiting;             // images scheduled, not yet jobs
    std::deque<std::shared_ptr<Job>> queue;  // jobs not yet started, in reading order
    std::unordered_map<const ImageElement*, std::shared_ptr<Job>> jobs;  // not yet opened
    std::uint64_t jobBytes = 0;                                          // of `jobs`
    std::uint64_t reserved = 0;  // pool bytes held by jobs running or decoded
    std::uint64_t nextOrder = 0;
    bool stop = false;
    // The budget refused the reader while decoding ahead held some of it: nothing more is
    // decoded ahead in this document (see giveWay).
    bool yielded = false;
    bool noMoreWorkers = false;
    std::vector<std::thread> threads;
    int liveWorkers = 0;  // started and not ended
    int running = 0;      // jobs being decoded

    std::size_t window() const {
        return kImagesPerWorker * static_cast<std::size_t>(options.workers);
    }

    // Buffers of finished jobs, kept for the next jobs of the same size: documents repeat their
    // image sizes, and freeing and allocating again costs the reader more than copying the
    // bytes (the heap is trimmed and grown back, and every core's TLB is flushed each time).
    // They count against the pool, beside the bytes the jobs hold; both are charged to the
    // memory budget.
    struct Spare {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint64_t size;
    };
    std::deque<Spare> spares;
    std::uint64_t spareBytes = 0;
    MemoryCharge charge;  // reserved + spareBytes

    // Frees kept buffers, oldest first, until `wanted` more pool bytes fit. Under the mutex.
    void makeRoom(std::uint64_t wanted) {
        while (!spares.empty() && reserved + spareBytes + wanted > options.poolBytes) {
            spareBytes -= spares.front().size;
            charge.drop(spares.front().size);
            spares.pop_front();
        }
    }

    // A kept buffer of exactly `size` bytes, or null. Under the mutex.
    std::unique_ptr<std::uint8_t[]> takeSpare(std::uint64_t size) {
        for (auto it = spares.begin(); it != spares.end(); ++it) {
            if (it->size == size) {
                std::unique_ptr<std::uint8_t[]> bytes = std::move(it->bytes);
                spareBytes -= size;
                spares.erase(it);
                return bytes;
            }
        }
        return nullptr;
    }

    // The budget has refused the reader: whatever decoding ahead holds of it goes back, the
    // workers with their handles and their decoders' memory included, and nothing more is
    // decoded ahead in this document, so that the reader has the room it would have had
    // without workers. The jobs the reader has opened keep their decoded bytes; a worker
    // decoding one of them stops, and the reader decodes the rest itself. False when there was
    // nothing to give back (then or before). On the reader's thread, not under the mutex.
    bool giveWay() {
        std::vector<std::thread> ending;
        {
            std::lock_guard lock(mutex);
            if (yielded) {
                return false;
            }
            yielded = true;
            noMoreWorkers = true;
            const bool held = !threads.empty() || charge.bytes() > 0;
            waiting.clear();
            for (auto& [image, job] : jobs) {
                drop(job);
            }
            jobs.clear();
            jobBytes = 0;
            charge.drop(spareBytes);
            spareBytes = 0;
            spares.clear();
            ending.swap(threads);
            work.notify_all();
            if (!held) {
                return false;
            }
        }
        for (std::thread& t : ending) {
            t.join();  // a worker ends at its next chunk at the latest
        }
        return true;
    }

    // The image opened on the reader's thread, as it would be without decoding ahead: when the
    // budget refuses it while decoding ahead holds some of the budget, decoding ahead gives way
    // and the image is opened again. That holds for an image a worker stopped decoding before
    // its end too: the reader opens it then, in the middle of its own reading.
    std::unique_ptr<SampleStream> openDirectly(const ImageElement& image) {
        const std::uint64_t refusalsBefore = memoryRefusalsOnThisThread();
        try {
            return image.openSamples();
        } catch (const PdfLimitError&) {
            if (memoryRefusalsOnThisThread() == refusalsBefore || !giveWay()) {
                throw;
            }
        }
        return image.openSamples();
    }

    // Gives back the pool bytes of a job nobody reads any more. Under the mutex.
    void release(Job& job) {
        const bool kept =
            job.bytes != nullptr && job.reserved && !stop && !yielded && spares.size() < window();
        if (kept) {
            spares.push_back({std::move(job.bytes), job.size});
            spareBytes += job.size;
        }
        job.bytes.reset();
        if (job.reserved) {
            reserved -= job.size;
            if (!kept) {
                charge.drop(job.size);
            }
            job.reserved = false;
            wakeWorkerIfFrontFits();
        }
    }

    // One waiting worker is woken when the first queued job fits the budget: only one can take
    // it, and the one that does wakes the next (waking them all costs the reader a wake-up of
    // every idle worker for each image it finishes). Under the mutex.
    void wakeWorkerIfFrontFits() {
        if (!queue.empty() && reserved + queue.front()->size <= options.poolBytes) {
            work.notify_one();
        }
    }

    // Drops a job not yet opened by the reader. Under the mutex.
    void drop(const std::shared_ptr<Job>& job) {
        jobBytes -= job->size;
        if (job->state == Job::State::Queued) {
            queue.erase(std::find(queue.begin(), queue.end(), job));
            wakeWorkerIfFrontFits();  // the job after it may fit where it did not
        } else if (job->state == Job::State::Running) {
            job->abandoned = true;
        } else {
            release(*job);
        }
    }

    // Turns waiting images into jobs while the window has room, and starts workers for them.
    // Under the mutex, on the reader's thread (the elements are the reader's).
    void refill() {
        if (yielded) {
            return;
        }
        while (
            !waiting.empty() && jobs.size() < window() &&
            (jobs.empty() || jobBytes + waiting.front().image->dataLength <= options.poolBytes)) {
            const Waiting next = waiting.front();
            waiting.pop_front();
            auto job = std::make_shared<Job>();
            job->image = *next.image;
            job->image.source = next.image->source->rebound(nullptr);
            if (job->image.source == nullptr) {
                continue;  // data of this handle only: read directly
            }
            job->order = nextOrder++;
            job->page = next.page;
            job->size = next.image->dataLength;
            jobs.emplace(next.image, job);
            jobBytes += job->size;
            queue.push_back(job);
            work.notify_one();
        }
        // The first queued image is the one the reader opens next: a worker starting now would
        // hardly be ahead of it, so one is started only for each image after it.
        while (!noMoreWorkers && threads.size() < static_cast<std::size_t>(options.workers) &&
               threads.size() + 1 < queue.size()) {
            fz_context* clone = cloneMuContext();  // made here: the process context is ours
            if (clone == nullptr) {
                noMoreWorkers = true;
                break;
            }
            ++liveWorkers;
            startWorker(clone);
        }
    }

    // Signals sent to the process go to the reader's thread, whose handlers end a run.
    void startWorker(fz_context* clone) {
        sigset_t sent;
        sigset_t before;
        sigemptyset(&sent);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM}) {
            sigaddset(&sent, signal);
        }
        pthread_sigmask(SIG_BLOCK, &sent, &before);
        try {
            threads.emplace_back(&Shared::runWorker, this, clone);
        } catch (...) {
            pthread_sigmask(SIG_SETMASK, &before, nullptr);
            --liveWorkers;
            noMoreWorkers = true;
            fz_drop_context(clone);
            return;
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

    void runWorker(fz_context* clone) {
        AdoptedMuContext adopted(clone);
        decodeQueue(openOwnHandleOrNull());
        std::lock_guard lock(mutex);
        --liveWorkers;
        progress.notify_all();
        // A worker may end with a job it was woken for still queued: the others look again.
        work.notify_all();
    }

    // The worker's own handle of the document, in the worker's context: its own stream and
    // blocks on the descriptor all workers share.
    DocumentRef openOwnHandleOrNull() {
        if (crowding()) {
            return nullptr;
        }
        try {
            return openSecondHandle(fd, DescriptorOwnership::Borrowed, password);
        } catch (const std::exception&) {
            return nullptr;  // the reader decodes what this worker would have
        }
    }

    void decodeQueue(const DocumentRef& doc) {
        if (doc == nullptr) {
            return;
        }
        ParsedObjects parsed;
        for (;;) {
            std::shared_ptr<Job> job;
            std::unique_ptr<std::uint8_t[]> buffer;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [&] {
                    return stop || yielded ||
                           (!queue.empty() && reserved + queue.front()->size <= options.poolBytes);
                });
                if (stop || yielded || crowding()) {
                    return;  // a worker that ends gives its handle's memory back
                }
                job = queue.front();
                queue.pop_front();
                job->state = Job::State::Running;
                buffer = takeSpare(job->size);
                if (buffer == nullptr) {
                    makeRoom(job->size);
                    if (!charge.add(job->size)) {
                        // The reader needs the budget more: it decodes the rest itself.
                        job->state = Job::State::Queued;
                        queue.push_front(job);
                        return;
                    }
                }
                reserved += job->size;
                job->reserved = true;
                ++running;
                wakeWorkerIfFrontFits();
            }
            decode(*job, doc, std::move(buffer));
            parsed.done(doc.get());  // this handle's table would grow with every image
            std::lock_guard lock(mutex);
            --running;
            progress.notify_all();
        }
    }

    // Decodes into `bytes` when given (a kept buffer of the job's size), else a new buffer.
    void decode(Job& job, const DocumentRef& doc, std::unique_ptr<std::uint8_t[]> bytes) {
        const std::uint64_t refusalsBefore = memoryRefusalsOnThisThread();
        auto refused = [&] { return memoryRefusalsOnThisThread() != refusalsBefore; };
        std::unique_ptr<SampleStream> samples;
        bool redo = false;
        std::string refusal;
        try {
            if (bytes == nullptr) {
                bytes.reset(new std::uint8_t[job.size]);
            }
            samples = job.image.source->rebound(doc)->open(job.image);
        } catch (const PdfLimitError&) {
            redo = true;
        } catch (const PdfError& e) {
            refusal = e.what();
        } catch (const std::exception&) {
            redo = true;
        }
        // A table in another state than the one the element was made from may give its object
        // another meaning, or none: the reader reads it through a handle like its own.
        redo = redo || refused() || tableRebuilt(doc.get()) != job.image.fromRebuiltTable;
        std::uint8_t* out = bytes.get();
        {
            std::lock_guard lock(mutex);
            job.opened = true;
            job.redo = redo;
            job.refusal = redo ? std::string() : refusal;
            job.bytes = std::move(bytes);
            progress.notify_all();
            if (redo || !refusal.empty() || job.abandoned) {
                job.state = Job::State::Done;
                if (job.abandoned || stop) {
                    release(job);
                }
                return;
            }
        }
        const auto* position = dynamic_cast<const ZeroFillPosition*>(samples.get());
        std::uint64_t done = 0;
        bool damaged = false;
        bool ended = false;
        while (done < job.size && !ended) {
            const std::uint64_t n = std::min(kChunk, job.size - done);
            std::string damage;
            bool failed = false;
            try {
                samples->read(out + done, static_cast<std::size_t>(n));
                if (!damaged) {
                    damage = samples->damage();
                }
            } catch (const std::exception&) {
                failed = true;
            }
            std::lock_guard lock(mutex);
            if (!damage.empty()) {
                damaged = true;
                job.damage = damage;
                job.firstZero = position != nullptr ? position->firstZeroFill() : done;
            }
            done += n;
            job.ready = done;
            job.redo = failed || refused();
            ended = job.redo || job.abandoned || stop || yielded;
            progress.notify_all();
        }
        std::lock_guard lock(mutex);
        job.state = Job::State::Done;
        if (job.abandoned || stop) {
            release(job);
        }
        progress.notify_all();
    }
};

namespace {

// The samples of one image as a worker decodes them; read directly instead from where the
// worker could not go on as the reader's own thread would have.
class AheadSampleStream final : public SampleStream {
  public:
    AheadSampleStream(std::shared_ptr<DecodeAhead::Shared> shared, std::shared_ptr<Job> job,
                      const ImageElement& image)
        : shared_(std::move(shared)), job_(std::move(job)), image_(image) {}

    ~AheadSampleStream() override {
        std::lock_guard lock(shared_->mutex);
        if (job_->state == Job::State::Running) {
            job_->abandoned = true;
        } else {
            shared_->release(*job_);
        }
    }

    AheadSampleStream(const AheadSampleStream&) = delete;
    AheadSampleStream& operator=(const AheadSampleStream&) = delete;

    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, job_->size - at_));
        std::size_t done = 0;
        while (done < wanted && direct_ == nullptr) {
            std::uint64_t ready = 0;
            {
                std::unique_lock lock(shared_->mutex);
                shared_->progress.wait(lock, [&] {
                    return job_->ready > at_ || job_->redo || job_->state == Job::State::Done;
                });
                ready = job_->redo ? at_ : job_->ready;
            }
            if (ready <= at_) {
                readDirectly();  // the worker stopped short of what is read
                break;
            }
            const auto span =
                static_cast<std::size_t>(std::min<std::uint64_t>(ready - at_, wanted - done));
            // Bytes below `ready` stay as they are until this stream releases the job.
            std::memcpy(buffer + done, job_->bytes.get() + at_, span);
            done += span;
            at_ += span;
        }
        if (done < wanted) {
            const std::size_t got = direct_->read(buffer + done, wanted - done);
            done += got;
            at_ += got;
        }
        return done;
    }

    std::string damage() const override {
        if (direct_ != nullptr) {
            return direct_->damage();
        }
        std::lock_guard lock(shared_->mutex);
        return !job_->damage.empty() && at_ > job_->firstZero ? job_->damage : std::string();
    }

  private:
    // Opens the samples on this thread and passes over what was already delivered.
    void readDirectly() {
        direct_ = shared_->openDirectly(image_);
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::min(kChunk, at_)));
        for (std::uint64_t skipped = 0; skipped < at_;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(scratch.size(), at_ - skipped));
            skipped += direct_->read(scratch.data(), n);
        }
    }

    std::shared_ptr<DecodeAhead::Shared> shared_;
    std::shared_ptr<Job> job_;
    const ImageElement& image_;
    std::uint64_t at_ = 0;  // bytes delivered
    std::unique_ptr<SampleStream> direct_;
};

}  // namespace

DecodeAhead::DecodeAhead(const PdfDocument& document, const std::string& password,
                         DecodeAheadOptions options)
    : shared_(std::make_shared<Shared>()) {
    shared_->password = password;
    shared_->options = options;
    // The reader's file, not what its name means now: it may have been replaced meanwhile.
    const int readerFd = document.descriptor();
    shared_->fd = options.workers > 0 && readerFd >= 0 ? ::fcntl(readerFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (shared_->fd < 0) {
        shared_->noMoreWorkers = true;
    }
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop = true;
        for (auto& [image, job] : shared_->jobs) {
            shared_->drop(job);
        }
        shared_->jobs.clear();
        shared_->waiting.clear();
        shared_->work.notify_all();
    }
    for (std::thread& t : shared_->threads) {
        t.join();
    }
    if (shared_->fd >= 0) {
        ::close(shared_->fd);
    }
}

void DecodeAhead::schedule(int page, const PageContent& content) {
    if (shared_->noMoreWorkers && shared_->threads.empty()) {
        return;
    }
    std::lock_guard lock(shared_->mutex);
    collectImages(content, page, shared_->options, shared_->waiting);
    shared_->refill();
}

void DecodeAhead::cancel(int page) {
    std::lock_guard lock(shared_->mutex);
    auto& waiting = shared_->waiting;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const Waiting& w) { return w.page == page; }),
                  waiting.end());
    for (auto it = shared_->jobs.begin(); it != shared_->jobs.end();) {
        if (it->second->page == page) {
            shared_->drop(it->second);
            it = shared_->jobs.erase(it);
        } else {
            ++it;
        }
    }
    shared_->refill();
}

bool DecodeAhead::wantsMore() const {
    std::lock_guard lock(shared_->mutex);
    return !(shared_->noMoreWorkers && shared_->threads.empty()) &&
           shared_->waiting.size() + shared_->jobs.size() < shared_->window() &&
           shared_->jobBytes < shared_->options.poolBytes;
}

void DecodeAhead::settle() {
    std::unique_lock lock(shared_->mutex);
    Shared& s = *shared_;
    s.progress.wait(lock, [&] {
        const bool canStart = !s.queue.empty() && s.liveWorkers > 0 &&
                              s.reserved + s.queue.front()->size <= s.options.poolBytes;
        return s.running == 0 && !canStart;
    });
}

std::unique_ptr<SampleStream> DecodeAhead::open(const ImageElement& image) {
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(shared_->mutex);
        auto found = shared_->jobs.find(&image);
        if (found != shared_->jobs.end()) {
            job = found->second;
            shared_->jobs.erase(found);
            shared_->jobBytes -= job->size;
            // The reader has gone past the images before this one: they were skipped.
            for (auto it = shared_->jobs.begin(); it != shared_->jobs.end();) {
                if (it->second->order < job->order) {
                    shared_->drop(it->second);
                    it = shared_->jobs.erase(it);
                } else {
                    ++it;
                }
            }
            if (job->state == Job::State::Queued) {
                // Not started: decoding it here is as quick as waiting for a worker.
                auto& queue = shared_->queue;
                queue.erase(std::find(queue.begin(), queue.end(), job));
                job.reset();
            } else {
                shared_->progress.wait(lock, [&] { return job->opened; });
                if (job->redo || !job->refusal.empty()) {
                    const std::string refusal = job->redo ? std::string() : job->refusal;
                    if (job->state == Job::State::Running) {
                        job->abandoned = true;
                    } else {
                        shared_->release(*job);
                    }
                    job.reset();
                    if (!refusal.empty()) {
                        shared_->refill();
                        throw PdfError(refusal);
                    }
                }
            }
            shared_->refill();
        }
    }
    if (job == nullptr) {
        return shared_->openDirectly(image);
    }
    return std::make_unique<AheadSampleStream>(shared_, std::move(job), image);
}

}  // namespace viewer::pdf
