// The info panel's texts for the selected image.
#include <string>

#include "plugin/toolwindow/ToolWindow.h"

void ToolWindow::showImageInfo(unsigned index) {
    const unsigned i = index & 0xFFFF;
    if (i >= pageImages.size()) {
        return;  // a selection reported for rows that have since been replaced
    }
    const PageImage& image = pageImages[i];
    infoPanel.widthText = std::to_string(image.width) + " pix";
    infoPanel.heightText = std::to_string(image.height) + " pix";
    infoPanel.xResolutionText = std::to_string(image.xResolution) + " dpi";
    infoPanel.yResolutionText = std::to_string(image.yResolution) + " dpi";
    infoPanel.colorText = image.colorSpaceInfo.colorModeName();
    if (image.bitsPerComponent == 1 && infoPanel.colorText == "Grayscale") {
        infoPanel.colorText = "Bitmap";
    }
    infoPanel.repaintNow();
}
