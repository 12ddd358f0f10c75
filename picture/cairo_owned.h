// cairo's surfaces and contexts, owned: each freed by its own function.
#ifndef PICTURE_CAIRO_OWNED_H
#define PICTURE_CAIRO_OWNED_H

#include <cairo.h>

#include <memory>

namespace picture {

struct SurfaceFree {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

}  // namespace picture

#endif
