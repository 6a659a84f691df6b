// The functions of libzip that the word-processor models call, loaded with the library when the
// first of them is called instead of with the module (libzip brings libcrypto with it). The
// declarations are libzip's own.
#include <zip.h>

#include "rtl/LazyLibrary.h"

namespace {

// Holds the one library object through which every wrapper below resolves its function. A
// function-local static is built at the first call, so starting the module does not construct it,
// and C++ makes that first construction thread-safe.
rtl::LazyLibrary& Biblioteca() {
  // The number in the file name is that of libzip's binary interface. The zip.h used to compile
  // must describe the same one: functions are looked up by name, so a changed signature would go
  // unnoticed.
  static rtl::LazyLibrary biblioteca(rtl::LazyLibrary::Kind::System, "libzip.so.4", "the word-processor models");
  return biblioteca;
}

}  // namespace

extern "C" {

// Shows the pattern of all the wrappers: extern "C" gives the definition the plain name that
// callers link against, and the body forwards its arguments unchanged. libzip frees the archive
// only when closing succeeds; after -1 the caller still owns it and has to close it again or
// discard it.
int zip_close(zip_t * a0) {
  // decltype takes only the type from zip.h, so the pointer has the declared signature; calling
  // ::zip_close itself here would recurse. The lookup is done once and kept. If it throws, the
  // static stays unset and the next call tries again.
  static const auto real = Biblioteca().Function<decltype(&::zip_close)>("zip_close");
  return real(a0);
}

void zip_discard(zip_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_discard)>("zip_discard");
  // Returning a void expression is legal C++ and gives the void wrappers the same body as the
  // others.
  return real(a0);
}

void zip_error_fini(zip_error_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_error_fini)>("zip_error_fini");
  return real(a0);
}

void zip_error_init(zip_error_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_error_init)>("zip_error_init");
  return real(a0);
}

void zip_error_init_with_code(zip_error_t * a0, int a1) {
  static const auto real = Biblioteca().Function<decltype(&::zip_error_init_with_code)>("zip_error_init_with_code");
  return real(a0, a1);
}

const char * zip_error_strerror(zip_error_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_error_strerror)>("zip_error_strerror");
  return real(a0);
}

int zip_fclose(zip_file_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_fclose)>("zip_fclose");
  return real(a0);
}

// When this succeeds the archive owns the source a2; when it fails the caller still has to free
// it.
int zip_file_replace(zip_t * a0, zip_uint64_t a1, zip_source_t * a2, zip_flags_t a3) {
  static const auto real = Biblioteca().Function<decltype(&::zip_file_replace)>("zip_file_replace");
  return real(a0, a1, a2, a3);
}

zip_file_t * zip_fopen_index(zip_t * a0, zip_uint64_t a1, zip_flags_t a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_fopen_index)>("zip_fopen_index");
  return real(a0, a1, a2);
}

zip_int64_t zip_fread(zip_file_t * a0, void * a1, zip_uint64_t a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_fread)>("zip_fread");
  return real(a0, a1, a2);
}

const char * zip_get_name(zip_t * a0, zip_uint64_t a1, zip_flags_t a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_get_name)>("zip_get_name");
  return real(a0, a1, a2);
}

zip_int64_t zip_get_num_entries(zip_t * a0, zip_flags_t a1) {
  static const auto real = Biblioteca().Function<decltype(&::zip_get_num_entries)>("zip_get_num_entries");
  return real(a0, a1);
}

zip_int64_t zip_name_locate(zip_t * a0, const char * a1, zip_flags_t a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_name_locate)>("zip_name_locate");
  return real(a0, a1, a2);
}

zip_t * zip_open(const char * a0, int a1, int * a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_open)>("zip_open");
  return real(a0, a1, a2);
}

// Ownership of the source a0 follows the same rule: it passes to the archive only if the open
// succeeds.
zip_t * zip_open_from_source(zip_source_t * a0, int a1, zip_error_t * a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_open_from_source)>("zip_open_from_source");
  return real(a0, a1, a2);
}

// With a3 non-zero libzip releases the buffer with free(), so it must come from malloc; with zero
// the caller must keep it alive as long as the source.
zip_source_t * zip_source_buffer(zip_t * a0, const void * a1, zip_uint64_t a2, int a3) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_buffer)>("zip_source_buffer");
  return real(a0, a1, a2, a3);
}

zip_source_t * zip_source_buffer_create(const void * a0, zip_uint64_t a1, int a2, zip_error_t * a3) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_buffer_create)>("zip_source_buffer_create");
  return real(a0, a1, a2, a3);
}

int zip_source_close(zip_source_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_close)>("zip_source_close");
  return real(a0);
}

void zip_source_free(zip_source_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_free)>("zip_source_free");
  return real(a0);
}

// Adds a reference that a later zip_source_free gives back, so a source can still be read after
// the archive that took it is closed.
void zip_source_keep(zip_source_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_keep)>("zip_source_keep");
  return real(a0);
}

int zip_source_open(zip_source_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_open)>("zip_source_open");
  return real(a0);
}

zip_int64_t zip_source_read(zip_source_t * a0, void * a1, zip_uint64_t a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_read)>("zip_source_read");
  return real(a0, a1, a2);
}

int zip_source_seek(zip_source_t * a0, zip_int64_t a1, int a2) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_seek)>("zip_source_seek");
  return real(a0, a1, a2);
}

zip_int64_t zip_source_tell(zip_source_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_source_tell)>("zip_source_tell");
  return real(a0);
}

int zip_stat_index(zip_t * a0, zip_uint64_t a1, zip_flags_t a2, zip_stat_t * a3) {
  static const auto real = Biblioteca().Function<decltype(&::zip_stat_index)>("zip_stat_index");
  return real(a0, a1, a2, a3);
}

void zip_stat_init(zip_stat_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_stat_init)>("zip_stat_init");
  return real(a0);
}

const char * zip_strerror(zip_t * a0) {
  static const auto real = Biblioteca().Function<decltype(&::zip_strerror)>("zip_strerror");
  return real(a0);
}

}  // extern "C"
