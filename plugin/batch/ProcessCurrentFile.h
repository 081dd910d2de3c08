// "Process Current File": every image of a page range of the active document, each written
// to a file of its own in a new folder named after the document.
#pragma once

void processCurrentFile();
