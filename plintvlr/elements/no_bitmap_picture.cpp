/*
 * Loads the no-bitmap picture from the program's embedded files, and gives an empty TDib when the
 * file is absent or fails to decode.
 */
#include "plintvlr/elements/no_bitmap_picture.h"

#include "platform/base/embedded_file.h"

#include <span>

std::span<const EmbeddedFile> NoBitmapPictureFiles();

TDib NoBitmapPicture()
{
    TDib dib;
    if (const EmbeddedFile* file = FindEmbeddedFile(NoBitmapPictureFiles(), "nobmp.bmp"))
        if (TDib::FromFileBytes({file->data, file->size}, dib) == DibError::None)
            return dib;
    return TDib();
}
