// A TIFF with an alpha channel: the colour samples of each pixel followed by one unassociated
// alpha sample (ExtraSamples 2). Colour goes at 8 bits (16 for images of 16-bit samples), so
// that every sample of a pixel has the same depth; a palette image goes as its RGB entries.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/AlphaMask.h"
#include "plugin/writers/ImageRows.h"
#include "plugin/writers/RowSink.h"
#include "plugin/writers/TiffDirectory.h"

constexpr std::uint16_t kTagExtraSamples = 338;
constexpr std::uint16_t kExtraSampleUnassociatedAlpha = 2;

// Whether the stored model can take an alpha sample: all but separations that are not CMYK,
// whose extra samples are inks. Never for an image the writer refuses whatever its alpha: its
// mask is not opened, since a problem of the mask would be told of an image not written.
bool tiffTakesAlpha(const PageImage& image, const TiffModel& stored);

// The model of the file with the alpha sample, from the model without it.
TiffModel tiffModelWithAlpha(const PageImage& image, const TiffModel& stored);

// How the rows are read for it: packed for 16-bit samples, unpacked otherwise.
ImageRows::Samples tiffAlphaSamples(const TiffModel& stored);

// ExtraSamples at its place in tag order.
void addExtraSamplesEntry(std::vector<TiffEntry>& entries);

// The image data of a file of model `withAlpha`: each row's colour as `stored` describes it,
// at the new depth, with the matte undone, each pixel followed by its alpha; one write a row.
void writeImageDataWithAlpha(RowSink& file, ImageRows& rows, AlphaMask& alpha,
                             const PageImage& image, const TiffModel& stored,
                             const TiffModel& withAlpha, bool littleEndian);
