// to_jpg IN.png OUT.jpg: stores a rendered picture as JPEG (quality 88), through a temporary file so
// a failed run never leaves a half picture under the real name. The screens' full-screen pictures
// would be megabytes as PNG.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: to_jpg EINGABE.png AUSGABE.jpg\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "to_jpg: %s ist kein lesbares Bild: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const std::string tmp = std::string(argv[2]) + ".tmp";
    const bool ok = stbi_write_jpg(tmp.c_str(), w, h, 3, px, 88) != 0;
    stbi_image_free(px);
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "to_jpg: %s lässt sich nicht schreiben\n", argv[2]);
        return 1;
    }
    return 0;
}
