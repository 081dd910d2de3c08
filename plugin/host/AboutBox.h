// The About box: "Orlenta 1.1" in a small captionless dialog that Enter or Escape closes.
#pragma once

void showAboutBox();
