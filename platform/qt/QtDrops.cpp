// Files dropped on a control or a form.
#include "platform/qt/QtScrollArea.h"

#include <QMimeData>
#include <QWheelEvent>

#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/QtForms.h"

namespace {

// The local files of a drop, as 8-bit paths.
std::vector<std::string> DroppedFiles(const QMimeData* Data) {
    std::vector<std::string> files;
    for (const QUrl& url : Data->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    return files;
}

bool HasFiles(const QMimeData* Data) {
    return !DroppedFiles(Data).empty();
}

// Accepts a drag of files when the window takes them, and refuses it otherwise.
void AnswerFileDrag(QDragMoveEvent* E, bool Takes) {
    if (Takes && HasFiles(E->mimeData()))
        E->acceptProposedAction();
    else
        E->ignore();
}

// The files of a drop the window takes (the drop is then accepted); none, and the drop
// ignored, otherwise.
std::vector<std::string> TakeDroppedFiles(QDropEvent* E, bool Takes) {
    std::vector<std::string> files =
        Takes ? DroppedFiles(E->mimeData()) : std::vector<std::string>();
    if (files.empty())
        E->ignore();
    else
        E->acceptProposedAction();
    return files;
}

} // namespace

// A control that does not take files leaves the drop to the window around it.
void TQtControlWidget::dragEnterEvent(QDragEnterEvent* E) {
    AnswerFileDrag(E, TakesFiles());
}

void TQtControlWidget::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, TakesFiles());
}

void TQtControlWidget::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, TakesFiles());
    if (files.empty())
        return;
    QPoint p = E->position().toPoint();
    Control->PerformDropFiles(files, p.x(), p.y());
}

bool TQtControlWidget::TakesFiles() const {
    auto* peer = static_cast<TQtControlPeer*>(Peer);
    return Control && peer && peer->AcceptFiles();
}

void TQtControlPeer::SetAcceptFiles(bool Accept) {
    FAcceptFiles = Accept;
    if (FWidget) {
        Area()->setAcceptDrops(Accept);
        Area()->viewport()->setAcceptDrops(Accept);
    }
}

// Drops on the frame's own parts (the menu bar) reach the form as well, at the point in
// its client area.
void TQtFormWidget::dragEnterEvent(QDragEnterEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtFormWidget::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtFormWidget::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, Control && acceptDrops());
    if (files.empty())
        return;
    QPoint at = E->position().toPoint();
    if (QWidget* client = centralWidget())
        at = client->mapFrom(this, at);
    Control->PerformDropFiles(files, at.x(), at.y());
}

void TQtClientArea::dragEnterEvent(QDragEnterEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtClientArea::dragMoveEvent(QDragMoveEvent* E) {
    AnswerFileDrag(E, Control && acceptDrops());
}

void TQtClientArea::dropEvent(QDropEvent* E) {
    std::vector<std::string> files = TakeDroppedFiles(E, Control && acceptDrops());
    if (files.empty())
        return;
    QPoint at = E->position().toPoint();
    Control->PerformDropFiles(files, at.x(), at.y());
}

void TQtFormPeer::SetAcceptFiles(bool Accept) {
    if (FClient)
        FClient->setAcceptDrops(Accept);
    if (FWidget)
        FWidget->setAcceptDrops(Accept);
}
