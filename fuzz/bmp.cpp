// BMP files as the program reads them: the file reader, then the checks a
// block passes before it is drawn or written again.

#include <cstdio>
#include <cstdlib>

#include "app/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in) return 0;
    BmpRect rect;
    std::optional<PackedDib> dib = read_bmp_file(in, &rect);
    std::fclose(in);
    if (!dib) return 0;
    if (dib->bytes.size() >= kDibHeaderSize) {
        (void)dib_drawable_size(dib->bytes.data(), dib->bytes.size());
        (void)get_dib_color_table_size(dib->bytes.data());
    }
    char* out_bytes = nullptr;
    std::size_t out_size = 0;
    if (std::FILE* out = open_memstream(&out_bytes, &out_size)) {
        (void)write_bmp_file(&*dib, out);
        std::fclose(out);
    }
    std::free(out_bytes);
    return 0;
}
