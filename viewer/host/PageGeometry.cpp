#include "viewer/host/PageGeometry.h"

namespace viewer {

pdf::Matrix pageToDevice(const pdf::PageBox& box, int rotation, double zoom) {
    const double w = box.x1 - box.x0;
    const double h = box.y1 - box.y0;
    // u from the box's left edge, v down from its top edge; then the turn, in (u, v).
    // clang-format off
    double a, b, c, d, e, f;  // (u, v) -> (a u + c v + e, b u + d v + f)
    switch (rotation) {
        case 90:  a = 0;  b = 1;  c = -1; d = 0;  e = h; f = 0; break;
        case 180: a = -1; b = 0;  c = 0;  d = -1; e = w; f = h; break;
        case 270: a = 0;  b = -1; c = 1;  d = 0;  e = 0; f = w; break;
        default:  a = 1;  b = 0;  c = 0;  d = 1;  e = 0; f = 0; break;
    }
    // clang-format on
    // u = x - x0, v = y1 - y.
    pdf::Matrix m;
    m.a = a * zoom;
    m.b = b * zoom;
    m.c = -c * zoom;
    m.d = -d * zoom;
    m.e = (a * -box.x0 + c * box.y1 + e) * zoom;
    m.f = (b * -box.x0 + d * box.y1 + f) * zoom;
    return m;
}

DeviceSize turnedPageSize(const pdf::PageBox& box, int rotation, double zoom) {
    const double w = (box.x1 - box.x0) * zoom;
    const double h = (box.y1 - box.y0) * zoom;
    return rotation == 90 || rotation == 270 ? DeviceSize{h, w} : DeviceSize{w, h};
}

DevicePoint apply(const pdf::Matrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

pdf::Matrix translated(const pdf::Matrix& m, double dx, double dy) {
    pdf::Matrix r = m;
    r.e += dx;
    r.f += dy;
    return r;
}

}  // namespace viewer
