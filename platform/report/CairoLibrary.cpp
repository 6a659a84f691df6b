// The functions of cairo that this program calls, loaded with the library when the first of them is
// called: cairo with the pixman and X libraries it brings was a part of the module's load that only
// printing, previews and slip pictures use. The declarations are cairo's own.
#include <cairo-pdf.h>
#include <cairo.h>

#include "rtl/LazyLibrary.h"

namespace {

// The static is built on the first call, not at program start, and every forwarder below shares
// this one library object.
rtl::LazyLibrary& Library() {
  static rtl::LazyLibrary library(rtl::LazyLibrary::Kind::System, "libcairo.so.2", "drawing pages and pictures");
  return library;
}

}  // namespace

// cairo's own function of that name, looked up once.
#define NORVA_CAIRO(name)                                                      \
  [] {                                                                         \
    static const auto function = Library().Function<decltype(&::name)>(#name); \
    return function;                                                           \
  }()

extern "C" {

// Each forwarder bears cairo's own name and C linkage, so callers use the ordinary cairo headers
// and link to these definitions. The lambda in NORVA_CAIRO gives each place of use its own static
// pointer, so the symbol is looked up on the first call and reused later; if that lookup throws,
// the static stays unset and the next call tries again. A further cairo function needs a forwarder
// of the same shape to be loaded this way.
void cairo_clip(cairo_t* cr) { NORVA_CAIRO(cairo_clip)(cr); }
// The new context holds its own reference to the target, so the caller still has to release the
// surface it created.
cairo_t* cairo_create(cairo_surface_t* target) { return NORVA_CAIRO(cairo_create)(target); }
void cairo_destroy(cairo_t* cr) { NORVA_CAIRO(cairo_destroy)(cr); }
// Uses up the current path; an outline drawn after it needs the path built again.
void cairo_fill(cairo_t* cr) { NORVA_CAIRO(cairo_fill)(cr); }
void cairo_font_extents(cairo_t* cr, cairo_font_extents_t* extents) { NORVA_CAIRO(cairo_font_extents)(cr, extents); }
// The row size cairo expects for a width; pixel buffers handed to
// cairo_image_surface_create_for_data should be laid out with it.
int cairo_format_stride_for_width(cairo_format_t format, int width) {
  return NORVA_CAIRO(cairo_format_stride_for_width)(format, width);
}
// The pattern returned belongs to the context: callers must not destroy it, and it is of use only
// while it remains the source.
cairo_pattern_t* cairo_get_source(cairo_t* cr) { return NORVA_CAIRO(cairo_get_source)(cr); }
// Borrowed from the context as well; to keep the font beyond the next font change, take a
// reference with cairo_scaled_font_reference.
cairo_scaled_font_t* cairo_get_scaled_font(cairo_t* cr) { return NORVA_CAIRO(cairo_get_scaled_font)(cr); }
// Glyph and cluster arrays that cairo allocates here go back through cairo_glyph_free and
// cairo_text_cluster_free. The clusters tie bytes of the text to glyphs, which
// cairo_show_text_glyphs needs to keep the text with the drawing.
cairo_status_t cairo_scaled_font_text_to_glyphs(cairo_scaled_font_t* scaled_font, double x, double y,
                                                const char* utf8, int utf8_len, cairo_glyph_t** glyphs,
                                                int* num_glyphs, cairo_text_cluster_t** clusters,
                                                int* num_clusters, cairo_text_cluster_flags_t* cluster_flags) {
  return NORVA_CAIRO(cairo_scaled_font_text_to_glyphs)(scaled_font, x, y, utf8, utf8_len, glyphs, num_glyphs,
                                                       clusters, num_clusters, cluster_flags);
}
cairo_scaled_font_t* cairo_scaled_font_reference(cairo_scaled_font_t* scaled_font) {
  return NORVA_CAIRO(cairo_scaled_font_reference)(scaled_font);
}
// Pairs with cairo_scaled_font_reference; a font merely fetched with cairo_get_scaled_font must
// not be released here.
void cairo_scaled_font_destroy(cairo_scaled_font_t* scaled_font) { NORVA_CAIRO(cairo_scaled_font_destroy)(scaled_font); }
void cairo_scaled_font_glyph_extents(cairo_scaled_font_t* scaled_font, const cairo_glyph_t* glyphs, int num_glyphs,
                                     cairo_text_extents_t* extents) {
  NORVA_CAIRO(cairo_scaled_font_glyph_extents)(scaled_font, glyphs, num_glyphs, extents);
}
// Text, glyphs and clusters must come from the same conversion, since the clusters count bytes of
// the one and entries of the other.
void cairo_show_text_glyphs(cairo_t* cr, const char* utf8, int utf8_len, const cairo_glyph_t* glyphs, int num_glyphs,
                            const cairo_text_cluster_t* clusters, int num_clusters,
                            cairo_text_cluster_flags_t cluster_flags) {
  NORVA_CAIRO(cairo_show_text_glyphs)(cr, utf8, utf8_len, glyphs, num_glyphs, clusters, num_clusters, cluster_flags);
}
void cairo_glyph_free(cairo_glyph_t* glyphs) { NORVA_CAIRO(cairo_glyph_free)(glyphs); }
void cairo_text_cluster_free(cairo_text_cluster_t* clusters) { NORVA_CAIRO(cairo_text_cluster_free)(clusters); }
cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height) {
  return NORVA_CAIRO(cairo_image_surface_create)(format, width, height);
}
// The surface uses the caller's buffer without copying it, so the buffer must outlive the surface
// or at least its finishing.
cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format, int width, int height,
                                                     int stride) {
  return NORVA_CAIRO(cairo_image_surface_create_for_data)(data, format, width, height, stride);
}
// Failure, such as bytes that are no PNG, shows in the status of the surface returned, which is
// not null.
cairo_surface_t* cairo_image_surface_create_from_png_stream(cairo_read_func_t read_func, void* closure) {
  return NORVA_CAIRO(cairo_image_surface_create_from_png_stream)(read_func, closure);
}
// Points into the surface's own memory: call cairo_surface_flush before touching the pixels and
// cairo_surface_mark_dirty after changing them.
unsigned char* cairo_image_surface_get_data(cairo_surface_t* surface) {
  return NORVA_CAIRO(cairo_image_surface_get_data)(surface);
}
cairo_format_t cairo_image_surface_get_format(cairo_surface_t* surface) {
  return NORVA_CAIRO(cairo_image_surface_get_format)(surface);
}
int cairo_image_surface_get_height(cairo_surface_t* surface) {
  return NORVA_CAIRO(cairo_image_surface_get_height)(surface);
}
int cairo_image_surface_get_stride(cairo_surface_t* surface) {
  return NORVA_CAIRO(cairo_image_surface_get_stride)(surface);
}
int cairo_image_surface_get_width(cairo_surface_t* surface) {
  return NORVA_CAIRO(cairo_image_surface_get_width)(surface);
}
void cairo_line_to(cairo_t* cr, double x, double y) { NORVA_CAIRO(cairo_line_to)(cr, x, y); }
void cairo_move_to(cairo_t* cr, double x, double y) { NORVA_CAIRO(cairo_move_to)(cr, x, y); }
void cairo_paint(cairo_t* cr) { NORVA_CAIRO(cairo_paint)(cr); }
// Affects the pattern given, so for an image the filter is set after cairo_set_source_surface, on
// the pattern that cairo_get_source then returns.
void cairo_pattern_set_filter(cairo_pattern_t* pattern, cairo_filter_t filter) {
  NORVA_CAIRO(cairo_pattern_set_filter)(pattern, filter);
}
cairo_surface_t* cairo_pdf_surface_create(const char* filename, double width_in_points, double height_in_points) {
  return NORVA_CAIRO(cairo_pdf_surface_create)(filename, width_in_points, height_in_points);
}
// Applies to the current page, so it has to come before anything is drawn on that page.
void cairo_pdf_surface_set_size(cairo_surface_t* surface, double width_in_points, double height_in_points) {
  NORVA_CAIRO(cairo_pdf_surface_set_size)(surface, width_in_points, height_in_points);
}
void cairo_rectangle(cairo_t* cr, double x, double y, double width, double height) {
  NORVA_CAIRO(cairo_rectangle)(cr, x, y, width, height);
}
// Must match an earlier cairo_save on the same context; among these functions it is the way to
// undo a clip.
void cairo_restore(cairo_t* cr) { NORVA_CAIRO(cairo_restore)(cr); }
void cairo_save(cairo_t* cr) { NORVA_CAIRO(cairo_save)(cr); }
// Scales what follows, pen widths included: a line width of 1 under a scale of 2 strokes 2 units
// wide.
void cairo_scale(cairo_t* cr, double sx, double sy) { NORVA_CAIRO(cairo_scale)(cr, sx, sy); }
void cairo_select_font_face(cairo_t* cr, const char* family, cairo_font_slant_t slant, cairo_font_weight_t weight) {
  NORVA_CAIRO(cairo_select_font_face)(cr, family, slant, weight);
}
void cairo_set_font_size(cairo_t* cr, double size) { NORVA_CAIRO(cairo_set_font_size)(cr, size); }
void cairo_set_line_width(cairo_t* cr, double width) { NORVA_CAIRO(cairo_set_line_width)(cr, width); }
void cairo_set_source_rgb(cairo_t* cr, double red, double green, double blue) {
  NORVA_CAIRO(cairo_set_source_rgb)(cr, red, green, blue);
}
// x and y place the surface's origin in the coordinates current at this call; a later
// transformation does not move the source.
void cairo_set_source_surface(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
  NORVA_CAIRO(cairo_set_source_surface)(cr, surface, x, y);
}
void cairo_show_page(cairo_t* cr) { NORVA_CAIRO(cairo_show_page)(cr); }
void cairo_show_text(cairo_t* cr, const char* utf8) { NORVA_CAIRO(cairo_show_text)(cr, utf8); }
const char* cairo_status_to_string(cairo_status_t status) { return NORVA_CAIRO(cairo_status_to_string)(status); }
void cairo_stroke(cairo_t* cr) { NORVA_CAIRO(cairo_stroke)(cr); }
void cairo_surface_destroy(cairo_surface_t* surface) { NORVA_CAIRO(cairo_surface_destroy)(surface); }
// Completes the output, for a PDF the file itself, and drops the link to outside buffers; the
// reference still has to be released with cairo_surface_destroy.
void cairo_surface_finish(cairo_surface_t* surface) { NORVA_CAIRO(cairo_surface_finish)(surface); }
void cairo_surface_flush(cairo_surface_t* surface) { NORVA_CAIRO(cairo_surface_flush)(surface); }
void cairo_surface_mark_dirty(cairo_surface_t* surface) { NORVA_CAIRO(cairo_surface_mark_dirty)(surface); }
// Creation and drawing errors stick to the surface, so one check after a series of calls catches
// an earlier failure.
cairo_status_t cairo_surface_status(cairo_surface_t* surface) { return NORVA_CAIRO(cairo_surface_status)(surface); }
cairo_status_t cairo_surface_write_to_png(cairo_surface_t* surface, const char* filename) {
  return NORVA_CAIRO(cairo_surface_write_to_png)(surface, filename);
}
// write_func may run several times, each with the next piece of the PNG, and must return
// CAIRO_STATUS_SUCCESS to go on.
cairo_status_t cairo_surface_write_to_png_stream(cairo_surface_t* surface, cairo_write_func_t write_func,
                                                 void* closure) {
  return NORVA_CAIRO(cairo_surface_write_to_png_stream)(surface, write_func, closure);
}
void cairo_text_extents(cairo_t* cr, const char* utf8, cairo_text_extents_t* extents) {
  NORVA_CAIRO(cairo_text_extents)(cr, utf8, extents);
}
// Combines with the current transformation: after a scale of 2, a shift of 10 moves by 20 units of
// the outer system.
void cairo_translate(cairo_t* cr, double tx, double ty) { NORVA_CAIRO(cairo_translate)(cr, tx, ty); }

}  // extern "C"
