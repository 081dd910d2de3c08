// What a writer settles before it reads a row, in the same steps for every format: whether it
// can write the image at all, the format's model of it, and, when an alpha channel is asked
// for and the format takes one, the open mask and the model with its channel.
#pragma once

#include <memory>

#include "plugin/images/AlphaMask.h"
#include "plugin/images/PageImage.h"
#include "plugin/writers/ImageModel.h"
#include "plugin/writers/SaveTypes.h"

template <class Model>
struct FileModel {
    SaveResult refused = kSaveWritten;  // checkImage's answer: nothing else is set unless written
    Model stored{};                     // the image's colour model as the format stores it
    std::unique_ptr<AlphaMask> alpha;   // set when the file gets an alpha channel
    Model model{};                      // what the file holds: stored, with that channel if any
};

// The format's model of an image, whether it takes an alpha channel, and its model with one.
template <class Model>
struct FormatModels {
    Model (*describe)(const PageImage&, ImageModel);
    bool (*takesAlpha)(const PageImage&, const Model&);
    Model (*withAlpha)(const PageImage&, const Model&);
};

template <class Model>
FileModel<Model> chooseFileModel(const PageImage& image, SaveFlags flags,
                                 const FormatModels<Model>& format) {
    FileModel<Model> chosen;
    const ImageModel colorModel = imageModel(image.colorSpaceInfo);
    chosen.refused = checkImage(image, colorModel);
    if (chosen.refused != kSaveWritten) {
        return chosen;
    }
    chosen.stored = format.describe(image, colorModel);
    if ((flags & kSaveAlpha) && format.takesAlpha(image, chosen.stored)) {
        chosen.alpha = AlphaMask::of(image);
    }
    chosen.model = chosen.alpha ? format.withAlpha(image, chosen.stored) : chosen.stored;
    return chosen;
}
