// Masked sprites and the court repaint. All drawing is rectangle copies between surfaces.
#include "game/Game.h"

#include <cmath>

namespace q2 {

void Blt(plat::PictureBox& dest, int x, int y, int w, int h, const plat::PictureBox& src, int sx,
         int sy, plat::Rop rop) {
    plat::bitBlt(dest.surface, x, y, w, h, src.surface, sx, sy, rop);
}

// The sprite holds its image in the upper half and its mask in the lower: 62 rows give h = 31. The
// AND pass blackens the ball's shape and keeps the court where the mask is white; the XOR pass
// then fills in the image. Swapping the passes would spoil it.
void DrawMaskedSprite(GameWindow&, plat::PictureBox& dest, const i16& x, const i16& y,
                      plat::PictureBox& sprite) {
    int w = CInt(sprite.scaleWidth());
    int h = CInt(sprite.scaleHeight()) / 2;
    Blt(dest, x, y, w, h, sprite, 0, h, plat::Rop::SRCAND);
    Blt(dest, x, y, w, h, sprite, 0, 0, plat::Rop::SRCINVERT);
}

// Picture2 must go first, since it overwrites the whole court; the two bases are then copied over
// it, 10 rows high.
void Picture1_Paint(GameWindow& ss) {
    Blt(ss.Picture1, 0, 0, CInt(ss.Picture1.scaleWidth()), CInt(ss.Picture1.scaleHeight()),
        ss.Picture2, 0, 0);
    Blt(ss.Picture1, ss.whiteX, ss.whiteY, ss.whiteW, 10, ss.baseW, 0, 0);
    Blt(ss.Picture1, ss.redX, ss.redY, ss.redW, 10, ss.baseR, 0, 0);
}

} // namespace q2
