// bmfont: renders the printable ASCII glyphs (and a few Latin-1 letters) of a TrueType face
// into one page image and writes the BMFont text description beside it.
//
//   bmfont FACE.ttf SIZE RRGGBB OUT_BASENAME [--outline N RRGGBB]
//
// writes OUT_BASENAME.fnt and OUT_BASENAME.png. Glyphs are packed in rows in code order, with
// two pixels of air, so the output is the same on every run.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A glyph's place on the page and its metrics. A glyph without ink, such as the space, keeps w at
// 0 and image null but still gets its char line. Copies share the image pointer, which main frees
// once at the end.
struct Glyph {
  Uint32 code;
  SDL_Surface* image = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
};

SDL_Color parse_colour(const std::string& hex) {
  // The casts keep the low eight bits of each shift, so FF8000 becomes 255, 128, 0. Text that is
  // not hexadecimal reads as 0, which is black.
  unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
  return SDL_Color{static_cast<Uint8>(v >> 16), static_cast<Uint8>(v >> 8), static_cast<Uint8>(v), 255};
}

std::string basename_of(const std::string& path) {
  auto at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

// One glyph, its outline drawn beneath it when outline > 0.
SDL_Surface* render(TTF_Font* font, TTF_Font* outline_font, Uint32 code, SDL_Color fill, SDL_Color edge,
                    int outline) {
  // The caller frees whatever surface comes back. Null means the glyph could not be drawn; if only
  // the outline fails, the plain glyph is returned.
  SDL_Surface* inner = TTF_RenderGlyph32_Blended(font, code, fill);
  if (!inner || outline <= 0) return inner;
  SDL_Surface* outer = TTF_RenderGlyph32_Blended(outline_font, code, edge);
  if (!outer) return inner;
  SDL_Surface* both = SDL_ConvertSurfaceFormat(outer, SDL_PIXELFORMAT_RGBA32, 0);
  // With blending, the soft edges of the fill mix into the outline colour. A plain copy would
  // overwrite the outline with the transparent pixels around the letter.
  SDL_SetSurfaceBlendMode(inner, SDL_BLENDMODE_BLEND);
  // The outlined glyph is larger by the outline width on each side, so the fill moves right and
  // down by that width to sit in the middle.
  SDL_Rect at{outline, outline, inner->w, inner->h};
  SDL_BlitSurface(inner, nullptr, both, &at);
  SDL_FreeSurface(inner);
  SDL_FreeSurface(outer);
  return both;
}

// The smallest rectangle holding every pixel with some ink; w = 0 when there is none.
SDL_Rect ink_box(SDL_Surface* s) {
  // In RGBA32 the bytes lie in the order R, G, B, A on either byte order, which is why alpha is
  // read at offset 3 below.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  // Starts as an inside-out box that the first inked pixel sets right. If x1 is still -1 after the
  // scan, there was no ink.
  int x0 = rgba->w, y0 = rgba->h, x1 = -1, y1 = -1;
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch, since a surface may pad its rows beyond w * 4 bytes.
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      if (row[x * 4 + 3] != 0) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  }
  SDL_FreeSurface(rgba);
  if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
  // Both edges are inclusive, hence the + 1: ink from column 3 to column 7 is 5 wide.
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bmfont FACE.ttf SIZE RRGGBB OUT_BASENAME [--outline N RRGGBB]\n");
    return 2;
  }
  std::string face = argv[1];
  int size = std::atoi(argv[2]);
  SDL_Color fill = parse_colour(argv[3]);
  std::string out = argv[4];
  int outline = 0;
  SDL_Color edge{0, 0, 0, 255};
  // The option is recognised only right after the four fixed arguments and with both its values
  // present; otherwise the outline stays 0.
  if (argc >= 8 && std::string(argv[5]) == "--outline") {
    outline = std::atoi(argv[6]);
    edge = parse_colour(argv[7]);
  }
  // No SDL subsystem is started, so no display is needed.
  if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
  TTF_Font* font = TTF_OpenFont(face.c_str(), size);
  // The outline width is a setting of the font handle. A second handle leaves the first one plain
  // for the fill, the metrics and the kerning.
  TTF_Font* outline_font = TTF_OpenFont(face.c_str(), size);
  if (!font || !outline_font) {
    std::fprintf(stderr, "bmfont: cannot open %s\n", face.c_str());
    return 1;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  TTF_SetFontHinting(outline_font, TTF_HINTING_LIGHT);
  if (outline > 0) TTF_SetFontOutline(outline_font, outline);

  std::vector<Uint32> codes;
  for (Uint32 c = 32; c < 127; ++c) codes.push_back(c);
  for (Uint32 c :
       {0xC0u, 0xC4u, 0xC9u, 0xD6u, 0xDCu, 0xE0u, 0xE4u, 0xE7u, 0xE8u, 0xE9u, 0xEAu, 0xF1u, 0xF6u, 0xFCu})
    codes.push_back(c);

  const int ascent = TTF_FontAscent(font);
  // The outline adds its width above and below the line; base in the common line moves down by one
  // outline width to match.
  const int line_height = TTF_FontLineSkip(font) + 2 * outline;
  const int page_w = 512;
  std::vector<Glyph> glyphs;
  int pen_x = 2, pen_y = 2, row_h = 0;
  for (Uint32 code : codes) {
    // Characters the face lacks are left out altogether, with no char line.
    if (!TTF_GlyphIsProvided32(font, code)) continue;
    Glyph g;
    g.code = code;
    int minx, maxx, miny, maxy, advance;
    TTF_GlyphMetrics32(font, code, &minx, &maxx, &miny, &maxy, &advance);
    g.xadvance = advance;
    if (code != ' ') {
      SDL_Surface* full = render(font, outline_font, code, fill, edge, outline);
      if (full) {
        // SDL_ttf glyph surfaces span the whole line with the pen at x 0: keep only the ink.
        SDL_Rect box = ink_box(full);
        if (box.w > 0) {
          g.image = SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_RGBA32);
          // Copies colour and alpha as they are. Blending onto the empty surface would darken the
          // soft edges by multiplying their colour with their alpha.
          SDL_SetSurfaceBlendMode(full, SDL_BLENDMODE_NONE);
          SDL_BlitSurface(full, &box, g.image, nullptr);
          g.w = box.w;
          g.h = box.h;
          // The outlined surface begins one outline width left of the pen, so ink at column 0 with
          // an outline of 2 gives -2. yoffset needs no such shift because base already includes
          // the outline.
          g.xoffset = box.x - outline;
          g.yoffset = box.y;
        }
        SDL_FreeSurface(full);
      }
    }
    if (g.w > 0) {
      // Starts a new row when the glyph and its air do not fit: at pen_x 480 a width of 30 ends
      // exactly at 512 and stays, while 31 wraps.
      if (pen_x + g.w + 2 > page_w) {
        pen_x = 2;
        pen_y += row_h + 2;
        row_h = 0;
      }
      g.x = pen_x;
      g.y = pen_y;
      pen_x += g.w + 2;
      if (g.h > row_h) row_h = g.h;
    }
    glyphs.push_back(g);
  }
  // The page height is the smallest power of two that holds the last row and its air, for example
  // 256 for 130 rows of pixels.
  int page_h = 1;
  while (page_h < pen_y + row_h + 2) page_h *= 2;

  SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, page_w, page_h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));
  for (auto& g : glyphs) {
    if (!g.image) continue;
    SDL_SetSurfaceBlendMode(g.image, SDL_BLENDMODE_NONE);
    SDL_Rect at{g.x, g.y, g.w, g.h};
    SDL_BlitSurface(g.image, nullptr, page, &at);
  }
  std::string png = out + ".png";
  if (IMG_SavePNG(page, png.c_str()) != 0) {
    std::fprintf(stderr, "bmfont: cannot write %s\n", png.c_str());
    return 1;
  }

  std::string fnt = out + ".fnt";
  FILE* f = std::fopen(fnt.c_str(), "w");
  if (!f) return 1;
  std::string face_name = basename_of(face);
  // Drops the extension. Without a dot rfind gives npos, and substr then keeps the whole name.
  face_name = face_name.substr(0, face_name.rfind('.'));
  std::fprintf(f,
               "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
               "padding=0,0,0,0 spacing=2,2 outline=%d\n",
               face_name.c_str(), size, outline);
  std::fprintf(f, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", line_height,
               ascent + outline, page_w, page_h);
  std::fprintf(f, "page id=0 file=\"%s\"\n", basename_of(png).c_str());
  std::fprintf(f, "chars count=%zu\n", glyphs.size());
  for (const auto& g : glyphs)
    std::fprintf(f,
                 "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                 g.code, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
  // The lines are gathered first because their count has to be written ahead of them. Both orders
  // of each pair are asked for, since kerning depends on which glyph comes first.
  std::vector<std::string> kerns;
  for (const auto& a : glyphs)
    for (const auto& b : glyphs) {
      int k = TTF_GetFontKerningSizeGlyphs32(font, a.code, b.code);
      if (k != 0)
        kerns.push_back("kerning first=" + std::to_string(a.code) + " second=" + std::to_string(b.code) +
                        " amount=" + std::to_string(k));
    }
  std::fprintf(f, "kernings count=%zu\n", kerns.size());
  for (const auto& k : kerns) std::fprintf(f, "%s\n", k.c_str());
  std::fclose(f);
  for (auto& g : glyphs)
    if (g.image) SDL_FreeSurface(g.image);
  SDL_FreeSurface(page);
  // Fonts have to be closed while SDL_ttf is still running, so before TTF_Quit.
  TTF_CloseFont(font);
  TTF_CloseFont(outline_font);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
