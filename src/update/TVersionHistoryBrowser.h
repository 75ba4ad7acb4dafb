#pragma once

#include <QTextBrowser>

// The view of a version history that comes from the web site: shows its HTML without
// loading any resource it refers to (images, style sheets; a local path such as /dev/zero
// would be read on the user-interface thread) and follows no link by itself; a click on a
// link is only reported through anchorClicked.
class TVersionHistoryBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TVersionHistoryBrowser(QWidget* parent = nullptr);

    // A blank resource for every request, so that neither the document nor its image
    // handler fetches it either.
    QVariant loadResource(int type, const QUrl& name) override;
};
