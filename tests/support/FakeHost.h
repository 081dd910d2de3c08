// An in-memory host for unit tests: it serves every host table with procedures that work on
// records the test sets up (atoms, colour spaces, image elements, page contents, sample streams,
// a progress monitor), binds those tables into hostTables() for its lifetime, and records the
// name of every host operation called, in order.
//
// Usage:
//     FakeHost host;                                   // binds; the destructor restores
//     PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
//     PDEImage image = host.addImage({.attrs = fakeImageAttrs(2, 2, 8),
//                                     .matrix = fakeScaleMatrix(144, 144),
//                                     .colorSpace = rgb,
//                                     .data = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}});
//     PDEContent page = host.addContent({host.addOther(kPDEPath), image});
//     ...
//     EXPECT_FALSE(host.called("PDEColorSpaceGetNumComps"));
//
// Every entry of every table is filled. Operations the fake does not model record their call
// and raise ASException(kASErrNoSuchEntry); a test may put its own procedure in any entry with
// setEntry (the fake does not record calls to such procedures). failOn(name) makes an operation
// raise ASException(kASErrGeneral) after recording its call, to test that host failures
// propagate. Only one FakeHost may exist at a time.
//
// The Fake...Spec records are meant for designated initializers that leave members out; GCC's
// -Wextra warns about that, so test targets add -Wno-missing-field-initializers.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/HostException.h"
#include "sdk/Tables.h"

// A colour space. Indexed spaces name their base family and give its component count, hival
// and lookup table ((hival + 1) × baseComponents bytes; a shorter table is padded with zeros
// when the plug-in copies it).
struct FakeColorSpaceSpec {
    std::string name;    // family, e.g. "DeviceRGB", "ICCBased", "Indexed", "DeviceN"
    int components = 1;  // PDEColorSpaceGetNumComps
    std::string base;    // PDEColorSpaceGetBase; empty gives ASAtomNull
    int baseComponents = 0;
    int hival = 0;
    std::vector<std::uint8_t> table;
};

// An image element. data is what its decoded-sample stream delivers; dataLength, when set,
// is what PDEImageGetDataLen reports instead of data.size() (to model short streams).
struct FakeImageSpec {
    PDEImageAttrs attrs{};
    ASFixedMatrix matrix{kASFixedOne, 0, 0, kASFixedOne, 0, 0};
    PDEColorSpace colorSpace = nullptr;  // from addColorSpace; null for a stencil mask
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> dataLength;
};

// A form element: the CTM it is drawn with (PDEElementGetMatrix) and its own /Matrix
// (PDEFormGetMatrix); PDEFormGetContent gives the content it was added with.
struct FakeFormSpec {
    ASFixedMatrix drawnWith{kASFixedOne, 0, 0, kASFixedOne, 0, 0};
    ASFixedMatrix matrix{kASFixedOne, 0, 0, kASFixedOne, 0, 0};
};

// Attributes of an external (XObject) image with the default decode array.
PDEImageAttrs fakeImageAttrs(int width, int height, int bitsPerComponent,
                             ASUns32 flags = kPDEImageExternal);
// Sets decode pair c of attrs (and kPDEImageHasDecode) to (min, max).
void setFakeDecode(PDEImageAttrs& attrs, int component, double min, double max);
// A placement that scales the unit square to width × height points.
ASFixedMatrix fakeScaleMatrix(double width, double height);
ASFixed toFixed(double value);

// What the host's document progress monitor was told.
struct FakeProgress {
    int begins = 0;
    int ends = 0;
    int duration = 0;
    int value = 0;
    int setValueCalls = 0;  // setCurrValue calls, rows included
    std::string text;
};

class FakeHost {
  public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    static FakeHost& current();  // the live instance; aborts the test if there is none

    // --- records the procedures work on ---------------------------------------------------
    ASAtom atom(std::string_view name);  // interns without recording a host call
    PDEColorSpace addColorSpace(const FakeColorSpaceSpec& recipe);
    PDEImage addImage(FakeImageSpec recipe);
    // An element of any other type (kPDEText, kPDEPath, kPDEForm, ...).
    PDEObject addOther(ASInt32 type);
    PDEContainer addContainer(PDEContent inner);
    PDEForm addForm(PDEContent inner, const FakeFormSpec& recipe = {});
    PDEContent addContent(std::vector<PDEObject> elements);
    // Adds an element to a content already made (a form that draws itself).
    void appendElement(PDEContent content, PDEObject element);
    // The recipe an image was added with (e.g. to change its data afterwards).
    FakeImageSpec& image(PDEImage image);

    // --- recorded calls --------------------------------------------------------------------
    const std::vector<std::string>& calls() const { return calls_; }
    bool called(std::string_view name) const { return count(name) > 0; }
    int count(std::string_view name) const;
    void clearCalls() { calls_.clear(); }

    // --- streams ---------------------------------------------------------------------------
    int openStreams() const { return openStreams_; }  // opened and not yet closed
    int streamsOpened() const { return streamsOpened_; }
    ASUns32 lastDataStmFlags() const { return lastDataStmFlags_; }

    // --- progress monitor (AVAppGetDocProgressMonitor) ---------------------------------------
    FakeProgress progress;

    // --- overriding --------------------------------------------------------------------------
    void setEntry(HostTable table, ASUns32 selector, HFTEntry entry);
    void failOn(std::string name) { failing_.insert(std::move(name)); }
    void configure(std::string key, void* value);  // ASGetConfiguration answers

    // --- used by the fake procedures -----------------------------------------------------------
    struct Object;
    struct Content;
    struct ColorSpace;
    struct Stream;
    void record(const char* name);
    Object& object(PDEObject handle);
    Content& content(PDEContent handle);
    ColorSpace& colorSpace(PDEColorSpace handle);
    Stream& stream(ASStm handle);
    ASStm openStream(PDEImage image, ASUns32 flags);
    void closeStream(ASStm handle);
    const char* atomString(ASAtom atom) const;
    bool atomExists(const char* name, ASAtom* atom) const;
    void* configuration(ASAtom key) const;

  private:
    void buildTables();

    HostTableSet previous_;
    std::vector<std::string> calls_;
    std::set<std::string, std::less<>> failing_;
    std::vector<std::string> atomNames_;  // atom n is atomNames_[n - 1]
    std::deque<std::unique_ptr<Object>> objects_;
    std::deque<std::unique_ptr<Content>> contents_;
    std::deque<std::unique_ptr<ColorSpace>> colorSpaces_;
    std::deque<std::unique_ptr<Stream>> streams_;
    std::vector<std::pair<ASAtom, void*>> configuration_;
    int openStreams_ = 0;
    int streamsOpened_ = 0;
    ASUns32 lastDataStmFlags_ = 0;
    std::vector<std::vector<HFTEntry>> entries_;  // one per HostTable
    std::vector<HFTRecord> records_;
};
