#pragma once
// The pixel memory the map is drawn into.

#include <QImage>

namespace ostrel {

// A premultiplied RGBA8 image of width x height (both at least 1), its pixels left as the memory
// held them: the caller writes every pixel. The empty image when its memory cannot be had. The
// memory of an image released by everyone who held it is kept for the next one: a fresh block
// costs a page fault for every page drawn on.
QImage uncleared_surface(int width, int height);

}  // namespace ostrel
