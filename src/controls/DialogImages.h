#pragma once

#include <QPixmap>

// The pictures of the dialogs, drawn in code: the header images of the message
// box kinds, the copy button's glyph and the splash picture.
class DialogImages
{
public:
    enum class Header { Error = 0, Warning, Information, Question, SaveScript, Database, Update };
    static constexpr int kHeaderImageSize = 32;

    static QPixmap headerImage(Header image);
    static QPixmap copyGlyph();
    // The splash picture for a picture area of the given size; its content sits
    // in the top 213 pixels, so it can be shown cut to that height.
    static QPixmap splashPicture(QSize size);
};
