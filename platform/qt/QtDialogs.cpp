#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtText.h"

namespace {

QString FromPath(const std::string& Path) {
    return QString::fromLocal8Bit(Path.data(), qsizetype(Path.size()));
}

std::string ToPath(const QString& Path) {
    return Path.toLocal8Bit().toStdString();
}

bool RunFileDialog(TOpenDialog& Dialog, bool Save) {
    QFileDialog dialog(QApplication::activeWindow(), QStringFromCodePage(Dialog.Title));
    dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    bool mustExist = !Save && Dialog.Options.Contains(ofFileMustExist);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Without the option a save dialog does not ask before replacing a file.
    if (Save && !Dialog.Options.Contains(ofOverwritePrompt))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!Dialog.Filter.empty())
        dialog.setNameFilter(QtNameFilters(Dialog.Filter));
    // No default extension: a name typed without one is taken as typed.
    std::string ext = Dialog.DefaultExt;
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    dialog.setDefaultSuffix(FromPath(ext));
    if (!Dialog.InitialDir.empty())
        dialog.setDirectory(FromPath(Dialog.InitialDir));
    if (!Dialog.FileName.empty())
        dialog.selectFile(FromPath(Dialog.FileName));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    Dialog.FileName = ToPath(files.first());
    return true;
}

class TQtDialogService : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override { return RunFileDialog(Dialog, false); }
    bool ExecuteSave(TSaveDialog& Dialog) override { return RunFileDialog(Dialog, true); }
    bool ExecutePrinterSetup(TPrinterSetupDialog&) override { return RunQtPrinterSetup(); }
    // The find and print dialogs come with their commands; until then they answer as
    // cancelled, as without a service.
    bool ExecuteFind(TFindDialog&) override { return false; }
    void CloseFind(TFindDialog&) override {}
    bool ExecutePrint(TPrintDialog&) override { return false; }
};

} // namespace

QString QtNameFilters(const std::string& Filter) {
    QStringList parts = QStringFromCodePage(Filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (i + 1 >= parts.size()) {
            filters << description;
            break;
        }
        QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        filters << description + " (" + patterns + ")";
    }
    return filters.join(";;");
}

IDialogService* QtDialogService() {
    static TQtDialogService service;
    return &service;
}
