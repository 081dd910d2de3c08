/*
 * Backs the host's procedure tables with plain C++ records for tests. A handle is the address of a
 * record the FakeHost owns, and the procedures resolve it through object, content, colorSpace or
 * stream, which raise on an address they do not hold. The constructor fills the tables and
 * publishes them in hostTables(); a modelled call then goes from a table entry to a function in
 * namespace fake, and through FakeHost::current() to the live instance. RECORD logs the call there
 * and may raise before the function does its work. Records stay until the host is destroyed, so
 * handles must not outlive it.
 */
#include "tests/support/FakeHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "sdk/HostCalls.h"

// One record serves for elements of all kinds; type decides which other members mean anything, so
// readers check it before using image, inner or form.
struct FakeHost::Object {
    ASInt32 type = kPDEOther;
    FakeImageSpec image;         // type kPDEImage
    PDEContent inner = nullptr;  // type kPDEContainer and kPDEForm
    FakeFormSpec form;           // type kPDEForm
};

struct FakeHost::Content {
    std::vector<PDEObject> elements;
};

struct FakeHost::ColorSpace {
    FakeColorSpaceSpec recipe;
};

// An open or closed read position over an image's sample bytes. The bytes are borrowed from the
// image's record, not copied, and position stays between 0 and limit, which is at most the size of
// the data.
struct FakeHost::Stream {
    const std::vector<std::uint8_t>* data = nullptr;
    std::size_t position = 0;
    std::size_t limit = 0;
    bool open = true;
};

namespace {

// The table entries are plain function pointers with no host argument, so this pointer is how they
// find their records. The constructor sets it as its last step and the destructor clears it.
FakeHost* liveHost = nullptr;

// Being noreturn lets the generated default procedures have a non-void return type without a
// return statement.
[[noreturn]] void unmodelled(const char* name) {
    throw ASException(kASErrNoSuchEntry, std::string("the fake host does not model ") + name);
}

// Turns a record's address into the opaque handle type that the host's declarations use. Records
// are held by unique_ptr, so the address, and with it the handle, stays the same when the owning
// deque grows.
template <typename To, typename From>
To handle(From* record) {
    return reinterpret_cast<To>(record);
}

}  // namespace

// The modelled operations. Each records its call first, so that a failing call is recorded
// too.
namespace fake {

// Declares the local variable host that the function bodies go on to use, so it has to be the
// first statement of a procedure. The call to record raises if the test asked for this operation
// to fail, and then nothing after it runs.
#define RECORD(name)                      \
    FakeHost& host = FakeHost::current(); \
    host.record(name)

ASAtom ASAtomFromString(const char* name) {
    RECORD("ASAtomFromString");
    return host.atom(name);
}
ASBool ASAtomExistsForString(const char* name, ASAtom* atom) {
    RECORD("ASAtomExistsForString");
    return host.atomExists(name, atom) ? kASTrue : kASFalse;
}
const char* ASAtomGetString(ASAtom atom) {
    RECORD("ASAtomGetString");
    return host.atomString(atom);
}
void* ASGetConfiguration(ASAtom key) {
    RECORD("ASGetConfiguration");
    return host.configuration(key);
}

void* ASmalloc(ASSize_t size) {
    RECORD("ASmalloc");
    // malloc(0) may return null, which a caller would take for running out of memory, so an empty
    // request gets one byte.
    return std::malloc(size == 0 ? 1 : size);
}
void ASfree(void* block) {
    RECORD("ASfree");
    std::free(block);
}
ASSize_t ASStmRead(char* buffer, ASSize_t itemSize, ASSize_t itemCount, ASStm stream) {
    RECORD("ASStmRead");
    FakeHost::Stream& s = host.stream(stream);
    if (!s.open) {
        throw ASException(kASErrBadParameter, "ASStmRead on a closed stream");
    }
    // Checked before the division below, which would otherwise divide by zero.
    if (itemSize == 0) {
        return 0;
    }
    // Only whole items are delivered. With limit 10, position 4 and itemSize 4, one item is
    // available: position moves to 8, and the last 2 bytes cannot be read at that item size.
    const std::size_t available = (s.limit - s.position) / itemSize;
    const std::size_t items = std::min(itemCount, available);
    // An image without data may have a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (items > 0) {
        std::memcpy(buffer, s.data->data() + s.position, items * itemSize);
    }
    s.position += items * itemSize;
    return items;
}
void ASStmClose(ASStm stream) {
    RECORD("ASStmClose");
    host.closeStream(stream);
}

ASInt32 PDEContentGetNumElems(PDEContent content) {
    RECORD("PDEContentGetNumElems");
    return static_cast<ASInt32>(host.content(content).elements.size());
}
PDEElement PDEContentGetElem(PDEContent content, ASInt32 index) {
    RECORD("PDEContentGetElem");
    const auto& elements = host.content(content).elements;
    if (index < 0 || static_cast<std::size_t>(index) >= elements.size()) {
        throw ASException(kASErrBadParameter, "PDEContentGetElem: index out of range");
    }
    return elements[static_cast<std::size_t>(index)];
}
ASInt32 PDEObjectGetType(PDEObject object) {
    RECORD("PDEObjectGetType");
    return host.object(object).type;
}
PDEContent PDEContainerGetContent(PDEContainer container) {
    RECORD("PDEContainerGetContent");
    FakeHost::Object& o = host.object(container);
    // A form also has an inner content, but it is refused here and has to be read with
    // PDEFormGetContent.
    if (o.type != kPDEContainer) {
        throw ASException(kASErrBadParameter, "PDEContainerGetContent: not a container");
    }
    return o.inner;
}
// Resolves a handle for the image procedures: an unknown handle raises in host.object, and a known
// element of another type raises here.
const FakeImageSpec& imageOf(FakeHost& host, PDEObject object) {
    FakeHost::Object& o = host.object(object);
    if (o.type != kPDEImage) {
        throw ASException(kASErrBadParameter, "not an image element");
    }
    return o.image;
}
void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, ASUns32 attrsSize) {
    RECORD("PDEImageGetAttrs");
    // Requires the exact size, so that a caller compiled with a different record layout raises
    // before anything is written through attrs.
    if (attrsSize != sizeof(PDEImageAttrs)) {
        throw ASException(kASErrBadParameter, "PDEImageGetAttrs: wrong record size");
    }
    *attrs = imageOf(host, image).attrs;
}
void PDEElementGetMatrix(PDEElement element, ASFixedMatrix* matrix) {
    RECORD("PDEElementGetMatrix");
    // Forms answer with the matrix they are drawn with, not their own form matrix. Anything else
    // must be an image: a path or a container raises in imageOf.
    FakeHost::Object& o = host.object(element);
    *matrix = o.type == kPDEForm ? o.form.drawnWith : imageOf(host, element).matrix;
}
FakeHost::Object& formOf(FakeHost& host, PDEObject object) {
    FakeHost::Object& o = host.object(object);
    if (o.type != kPDEForm) {
        throw ASException(kASErrBadParameter, "not a form element");
    }
    return o;
}
PDEContent PDEFormGetContent(PDEForm form) {
    RECORD("PDEFormGetContent");
    return formOf(host, form).inner;
}
void PDEFormGetMatrix(PDEForm form, ASFixedMatrix* matrix) {
    RECORD("PDEFormGetMatrix");
    *matrix = formOf(host, form).form.matrix;
}
PDEColorSpace PDEImageGetColorSpace(PDEImage image) {
    RECORD("PDEImageGetColorSpace");
    return imageOf(host, image).colorSpace;
}
ASUns32 PDEImageGetDataLen(PDEImage image) {
    RECORD("PDEImageGetDataLen");
    const FakeImageSpec& recipe = imageOf(host, image);
    // A reported length set by the test wins over the real one, even when it is 0. With 12 bytes
    // of data and dataLength 20 this returns 20, though the stream ends after 12.
    return recipe.dataLength.value_or(static_cast<ASUns32>(recipe.data.size()));
}
ASStm PDEImageGetDataStm(PDEImage image, ASUns32 flags) {
    RECORD("PDEImageGetDataStm");
    return host.openStream(image, flags);
}
ASAtom PDEColorSpaceGetName(PDEColorSpace colorSpace) {
    RECORD("PDEColorSpaceGetName");
    return host.atom(host.colorSpace(colorSpace).recipe.name);
}
ASInt32 PDEColorSpaceGetNumComps(PDEColorSpace colorSpace) {
    RECORD("PDEColorSpaceGetNumComps");
    return host.colorSpace(colorSpace).recipe.components;
}
ASAtom PDEColorSpaceGetBase(PDEColorSpace colorSpace) {
    RECORD("PDEColorSpaceGetBase");
    const std::string& base = host.colorSpace(colorSpace).recipe.base;
    // The base name is interned on this call, not when the space is added. Until then
    // ASAtomExistsForString does not find it unless something else interned the same name.
    return base.empty() ? ASAtomNull : host.atom(base);
}
ASInt32 PDEColorSpaceGetBaseNumComps(PDEColorSpace colorSpace) {
    RECORD("PDEColorSpaceGetBaseNumComps");
    return host.colorSpace(colorSpace).recipe.baseComponents;
}
ASInt32 PDEColorSpaceGetHiVal(PDEColorSpace colorSpace) {
    RECORD("PDEColorSpaceGetHiVal");
    return host.colorSpace(colorSpace).recipe.hival;
}
void PDEColorSpaceGetCTable(PDEColorSpace colorSpace, ASUns8* table) {
    RECORD("PDEColorSpaceGetCTable");
    const FakeColorSpaceSpec& recipe = host.colorSpace(colorSpace).recipe;
    // The caller's buffer must hold this many bytes. With hival 3 and 3 base components it is 4 ×
    // 3 = 12; a 9-byte recipe table then gives 9 copied bytes and 3 zeros, and a longer table is
    // cut at 12. The max calls turn negative values into an empty table instead of a huge unsigned
    // length.
    const std::size_t length = static_cast<std::size_t>(std::max(0, recipe.hival + 1)) *
                               static_cast<std::size_t>(std::max(0, recipe.baseComponents));
    const std::size_t copied = std::min(length, recipe.table.size());
    std::copy_n(recipe.table.begin(), copied, table);
    std::fill(table + copied, table + length, ASUns8{0});
}

// The progress monitor's callbacks; clientData is the FakeHost.
FakeProgress& progressOf(void* clientData) {
    return static_cast<FakeHost*>(clientData)->progress;
}
void beginOperation(void* clientData) {
    ++progressOf(clientData).begins;
}
void endOperation(void* clientData) {
    ++progressOf(clientData).ends;
}
void setDuration(ASInt32 duration, void* clientData) {
    progressOf(clientData).duration = duration;
}
void setCurrValue(ASInt32 value, void* clientData) {
    FakeProgress& p = progressOf(clientData);
    p.value = value;
    // Counts calls, so setting the same value twice counts as two.
    ++p.setValueCalls;
}
ASInt32 getDuration(void* clientData) {
    return progressOf(clientData).duration;
}
ASInt32 getCurrValue(void* clientData) {
    return progressOf(clientData).value;
}
void setText(const char* text, void* clientData) {
    progressOf(clientData).text = text;
}

// Initialized by position, so the callbacks must stay in the order of the record's members. The
// monitor itself holds no test state, which is why one static record can serve successive hosts.
ASProgressMonitorRec monitor{sizeof(ASProgressMonitorRec),
                             beginOperation,
                             endOperation,
                             setDuration,
                             setCurrValue,
                             getDuration,
                             getCurrValue,
                             setText};

ASProgressMonitor AVAppGetDocProgressMonitor(void** clientData) {
    RECORD("AVAppGetDocProgressMonitor");
    if (clientData != nullptr) {
        *clientData = &host;
    }
    return &monitor;
}

#undef RECORD

}  // namespace fake

PDEImageAttrs fakeImageAttrs(int width, int height, int bitsPerComponent, ASUns32 flags) {
    PDEImageAttrs attrs{};
    attrs.flags = flags;
    attrs.width = width;
    attrs.height = height;
    attrs.bitsPerComponent = bitsPerComponent;
    // Fills four (min, max) pairs with 0 to 1, whatever the image's component count. The
    // has-decode flag is left as the caller passed it.
    for (int c = 0; c < 4; ++c) {
        attrs.decode[2 * c] = 0;
        attrs.decode[2 * c + 1] = kASFixedOne;
    }
    return attrs;
}

// Component c uses entries 2c and 2c + 1, so component 1 writes entries 2 and 3. An inverted pair
// (1, 0) is stored as 65536 and 0.
void setFakeDecode(PDEImageAttrs& attrs, int component, double min, double max) {
    attrs.flags |= kPDEImageHasDecode;
    attrs.decode[2 * component] = toFixed(min);
    attrs.decode[2 * component + 1] = toFixed(max);
}

// Converts to 16.16 fixed point, rounding to the nearest step: 1.5 becomes 98304 and -0.5 becomes
// -32768.
ASFixed toFixed(double value) {
    return static_cast<ASFixed>(std::lround(value * 65536.0));
}

ASFixedMatrix fakeScaleMatrix(double width, double height) {
    return ASFixedMatrix{toFixed(width), 0, 0, toFixed(height), 0, 0};
}

FakeHost::FakeHost() {
    if (liveHost != nullptr) {
        std::fprintf(stderr, "FakeHost: only one fake host may exist at a time\n");
        std::abort();
    }
    // The tables must be complete before their addresses are published below, because building
    // them resizes records_, which must not move afterwards.
    buildTables();
    // Saved before the loop overwrites the pointers, so the destructor can put back whatever was
    // bound before.
    previous_ = hostTables();
    for (int t = 0; t < static_cast<int>(HostTable::Count); ++t) {
        hostTables().tables[t] = &records_[static_cast<std::size_t>(t)];
    }
    liveHost = this;
}

// Rebinds the earlier tables before the members are destroyed, so hostTables() is not left
// pointing into records_ of a dead host.
FakeHost::~FakeHost() {
    hostTables() = previous_;
    liveHost = nullptr;
}

FakeHost& FakeHost::current() {
    if (liveHost == nullptr) {
        std::fprintf(stderr, "FakeHost: a host procedure was called with no fake host\n");
        std::abort();
    }
    return *liveHost;
}

// Works in passes whose order matters: size each table, give every declared operation a default
// that raises, overwrite the modelled ones, and last take the addresses of the finished arrays.
void FakeHost::buildTables() {
    entries_.resize(static_cast<std::size_t>(HostTable::Count));
// The table list is included twice with different macro definitions. This first pass ignores the
// operations and uses only the end of each table, to allocate its slots as null.
#define HOST_OP(table, name, ret, params, args)
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table) \
    entries_[static_cast<std::size_t>(HostTable::table)].assign(table##SelectorCount, nullptr);
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

    // Every operation: record the call, then report that the fake does not model it.
#define HOST_OP(table, name, ret, params, args)                       \
    entries_[static_cast<std::size_t>(HostTable::table)][name##SEL] = \
        reinterpret_cast<HFTEntry>(+[] params -> ret {                \
            (void)std::forward_as_tuple args;                         \
            FakeHost::current().record(#name);                        \
            unmodelled(#name);                                        \
        });
#define HOST_TABLE_BEGIN(table)
#define HOST_TABLE_END(table)
#include "sdk/tables/AllTables.def"
#undef HOST_TABLE_BEGIN
#undef HOST_TABLE_END
#undef HOST_OP

    // The modelled ones, type-checked against the declared procedure types.
#define MODEL(table, name)                                            \
    entries_[static_cast<std::size_t>(HostTable::table)][name##SEL] = \
        reinterpret_cast<HFTEntry>(static_cast<name##Proc>(&fake::name))
    // Each line uses the name for the selector, the procedure type and the function in namespace
    // fake. The static_cast fails to compile if the signatures differ, which the reinterpret_cast
    // alone would let through. A newly modelled operation needs both a function there and a line
    // here, or it keeps raising.
    MODEL(Core, ASAtomFromString);
    MODEL(Core, ASAtomExistsForString);
    MODEL(Core, ASAtomGetString);
    MODEL(Core, ASGetConfiguration);
    MODEL(AcroSupport, ASmalloc);
    MODEL(AcroSupport, ASfree);
    MODEL(AcroSupport, ASStmRead);
    MODEL(AcroSupport, ASStmClose);
    MODEL(PDFEditRead, PDEContentGetNumElems);
    MODEL(PDFEditRead, PDEContentGetElem);
    MODEL(PDFEditRead, PDEObjectGetType);
    MODEL(PDFEditRead, PDEContainerGetContent);
    MODEL(PDFEditRead, PDEImageGetAttrs);
    MODEL(PDFEditRead, PDEElementGetMatrix);
    MODEL(PDFEditRead, PDEImageGetColorSpace);
    MODEL(PDFEditRead, PDEImageGetDataLen);
    MODEL(PDFEditRead, PDEImageGetDataStm);
    MODEL(PDFEditRead, PDEColorSpaceGetName);
    MODEL(PDFEditRead, PDEColorSpaceGetNumComps);
    MODEL(PDFEditRead, PDEColorSpaceGetBase);
    MODEL(PDFEditRead, PDEColorSpaceGetBaseNumComps);
    MODEL(PDFEditRead, PDEColorSpaceGetHiVal);
    MODEL(PDFEditRead, PDEColorSpaceGetCTable);
    MODEL(PDFEditRead, PDEFormGetContent);
    MODEL(PDFEditRead, PDEFormGetMatrix);
    MODEL(AcroView, AVAppGetDocProgressMonitor);
#undef MODEL

    // Each record points straight into the storage of its entries vector, so those vectors must
    // not be resized from here on.
    records_.resize(entries_.size());
    for (std::size_t t = 0; t < entries_.size(); ++t) {
        records_[t] =
            HFTRecord{kHFTVersion4, static_cast<ASUns32>(entries_[t].size()), entries_[t].data()};
    }
}

// Writes into the array that the published record already points to, so the next lookup in the
// table sees the new procedure. Selector 0 and selectors past the end abort the test.
void FakeHost::setEntry(HostTable table, ASUns32 selector, HFTEntry entry) {
    auto& entries = entries_[static_cast<std::size_t>(table)];
    if (selector == 0 || selector >= entries.size()) {
        std::fprintf(stderr, "FakeHost::setEntry: selector %u out of range\n", selector);
        std::abort();
    }
    entries[selector] = entry;
}

void FakeHost::record(const char* name) {
    // Logged before the failure check, so a call that was asked to fail still shows up in calls().
    calls_.emplace_back(name);
    // The name stays in failing_ after raising, so later calls of the operation fail too.
    if (failing_.find(std::string_view(name)) != failing_.end()) {
        throw ASException(kASErrGeneral, std::string(name) + " failed (as the test asked)");
    }
}

int FakeHost::count(std::string_view name) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), name));
}

// Atoms are numbered from 1 in order of first use: the first name gets 1, the second 2, and a
// repeated name gets its earlier number back.
ASAtom FakeHost::atom(std::string_view name) {
    for (std::size_t i = 0; i < atomNames_.size(); ++i) {
        if (atomNames_[i] == name) {
            return static_cast<ASAtom>(i + 1);
        }
    }
    atomNames_.emplace_back(name);
    return static_cast<ASAtom>(atomNames_.size());
}

// Looks a name up without interning it. When the name is unknown, *atom is left as it was.
bool FakeHost::atomExists(const char* name, ASAtom* atom) const {
    for (std::size_t i = 0; i < atomNames_.size(); ++i) {
        if (atomNames_[i] == name) {
            if (atom != nullptr) {
                *atom = static_cast<ASAtom>(i + 1);
            }
            return true;
        }
    }
    return false;
}

// Atom 3 reads atomNames_[2]. The text belongs to the host, so the caller must not free it.
const char* FakeHost::atomString(ASAtom atom) const {
    if (atom == ASAtomNull || atom > atomNames_.size()) {
        throw ASException(kASErrBadParameter, "ASAtomGetString: no such atom");
    }
    return atomNames_[atom - 1u].c_str();
}

void FakeHost::configure(std::string key, void* value) {
    // Interns the key, so the plug-in's own atom for the same string matches it. The value is
    // stored as a bare pointer that the test keeps alive.
    configuration_.emplace_back(atom(key), value);
}

void* FakeHost::configuration(ASAtom key) const {
    for (const auto& [k, v] : configuration_) {
        if (k == key) {
            return v;
        }
    }
    return nullptr;
}

PDEColorSpace FakeHost::addColorSpace(const FakeColorSpaceSpec& recipe) {
    colorSpaces_.push_back(std::make_unique<ColorSpace>(ColorSpace{recipe}));
    // Interned now so that ASAtomExistsForString finds the family name before anyone asks for the
    // space's name.
    atom(recipe.name);
    return handle<PDEColorSpace>(colorSpaces_.back().get());
}

PDEImage FakeHost::addImage(FakeImageSpec recipe) {
    auto object = std::make_unique<Object>();
    object->type = kPDEImage;
    object->image = std::move(recipe);
    objects_.push_back(std::move(object));
    return handle<PDEImage>(objects_.back().get());
}

// The element's other members keep their defaults: a kPDEForm made this way has a null content and
// identity matrices.
PDEObject FakeHost::addOther(ASInt32 type) {
    auto object = std::make_unique<Object>();
    object->type = type;
    objects_.push_back(std::move(object));
    return handle<PDEObject>(objects_.back().get());
}

PDEContainer FakeHost::addContainer(PDEContent inner) {
    auto object = std::make_unique<Object>();
    object->type = kPDEContainer;
    // The content handle is stored unchecked and shared, not copied, so elements appended to that
    // content later are seen through the container as well.
    object->inner = inner;
    objects_.push_back(std::move(object));
    return handle<PDEContainer>(objects_.back().get());
}

PDEForm FakeHost::addForm(PDEContent inner, const FakeFormSpec& recipe) {
    auto object = std::make_unique<Object>();
    object->type = kPDEForm;
    object->inner = inner;
    object->form = recipe;
    objects_.push_back(std::move(object));
    return handle<PDEForm>(objects_.back().get());
}

void FakeHost::appendElement(PDEContent content, PDEObject element) {
    // The parameter hides the member function of the same name, hence this->. An unknown content
    // raises here, but the element handle is not checked until a procedure uses it.
    this->content(content).elements.push_back(element);
}

PDEContent FakeHost::addContent(std::vector<PDEObject> elements) {
    contents_.push_back(std::make_unique<Content>(Content{std::move(elements)}));
    return handle<PDEContent>(contents_.back().get());
}

FakeImageSpec& FakeHost::image(PDEImage image) {
    Object& o = object(image);
    if (o.type != kPDEImage) {
        throw ASException(kASErrBadParameter, "not an image element");
    }
    return o.image;
}

namespace {

// Compares addresses without ever dereferencing the handle, so a null handle or one from elsewhere
// raises instead of reading stray memory.
template <typename Record, typename Handle>
Record& lookUp(const std::deque<std::unique_ptr<Record>>& records, Handle h, const char* what) {
    for (const auto& r : records) {
        if (handle<Handle>(r.get()) == h) {
            return *r;
        }
    }
    throw ASException(kASErrBadParameter, std::string("the fake host has no such ") + what);
}

}  // namespace

FakeHost::Object& FakeHost::object(PDEObject h) {
    return lookUp(objects_, h, "element");
}
FakeHost::Content& FakeHost::content(PDEContent h) {
    return lookUp(contents_, h, "content");
}
FakeHost::ColorSpace& FakeHost::colorSpace(PDEColorSpace h) {
    return lookUp(colorSpaces_, h, "colour space");
}
FakeHost::Stream& FakeHost::stream(ASStm h) {
    return lookUp(streams_, h, "stream");
}

ASStm FakeHost::openStream(PDEImage image, ASUns32 flags) {
    // Raises for anything but an image, before the flags and counters below change.
    const FakeImageSpec& recipe = this->image(image);
    lastDataStmFlags_ = flags;
    auto s = std::make_unique<Stream>();
    // Points at the image's own bytes. The limit is fixed now: with 12 bytes of data, dataLength 8
    // gives a limit of 8 and dataLength 20 gives 12.
    s->data = &recipe.data;
    // The stream never delivers more than the reported length.
    s->limit = std::min<std::size_t>(
        recipe.data.size(), recipe.dataLength.value_or(static_cast<ASUns32>(recipe.data.size())));
    streams_.push_back(std::move(s));
    ++openStreams_;
    ++streamsOpened_;
    return handle<ASStm>(streams_.back().get());
}

void FakeHost::closeStream(ASStm h) {
    Stream& s = stream(h);
    if (!s.open) {
        throw ASException(kASErrBadParameter, "ASStmClose on a closed stream");
    }
    // The record stays in streams_, so a later read or second close is reported as using a closed
    // stream rather than an unknown one, and openStreams_ drops once per stream.
    s.open = false;
    --openStreams_;
}
