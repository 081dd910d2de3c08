// The rows a TIFF file stores built from the unpacked rows of the image, for the models whose
// rows are not the packed rows as the stream gives them.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/TiffModel.h"

// Fills out with one row of a Lab, InvertedGray or TableEntries model (width ×
// samplesPerPixel bytes) from one unpacked row: Lab's a and b shifted by 128, gray inverted,
// indices replaced by their entries of the padded colour table. An AsStored row is left alone.
void convertTiffRow(const std::uint8_t* unpacked, const PageImage& image, const TiffModel& model,
                    const std::vector<std::uint8_t>& table, std::uint8_t* out);
