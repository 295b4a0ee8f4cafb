// Exiv2 made ready for this program, once: its XMP toolkit started with a lock, so that
// workers may parse and write XMP at once, and its log kept off stderr (a damaged block
// is reported by the caller, once per file): the errors it logs while it parses a block
// mark that block damaged instead, on the thread that parses it.
#pragma once

namespace pixmerle {

// Call before any Exiv2 parse or write; cheap after the first call. Thread-safe.
void ready_exiv2();

// Whether Exiv2 logged an error on this thread since the scope began: it recovers from
// much damage (a directory cut off, an offset out of range) by leaving parts out, and
// logs it.
class Exiv2ErrorWatch {
  public:
    Exiv2ErrorWatch();
    ~Exiv2ErrorWatch();
    Exiv2ErrorWatch(const Exiv2ErrorWatch&) = delete;
    Exiv2ErrorWatch& operator=(const Exiv2ErrorWatch&) = delete;

    bool logged_error() const;

  private:
    bool* outer_;
    bool logged_ = false;
};

}  // namespace pixmerle
