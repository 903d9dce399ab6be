/*
 * Keeps settings in memory, filled from an INI file on construction, so that reads come from
 * memory alone while writes and removals go to the QSettings as well, if the file loaded.
 */
#include "platform/qt/QtSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

TQtSettings::TQtSettings(const std::string& File) {
    QString path = QString::fromLocal8Bit(File.empty() ? UserFile() : File);
    QFileInfo info(path);
    // A file that is there but cannot be read would be written over with defaults.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return;
    auto file = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (file->status() != QSettings::NoError)
        return;
    for (const QString& key : file->allKeys())
        FValues.Write(key.toStdString(), file->value(key).toString().toStdString());
    // Handed over last, so each early return above leaves FFile null: Write and Remove then change
    // memory alone and Flush does nothing.
    FFile = std::move(file);
}

// Stands here because FFile's unique_ptr needs the complete QSettings to delete it.
TQtSettings::~TQtSettings() = default;

std::string TQtSettings::UserFile() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + "/tarvo/tarvo.conf").toStdString();
}

std::optional<std::string> TQtSettings::Read(const std::string& Key) const {
    return FValues.Read(Key);
}

void TQtSettings::Write(const std::string& Key, const std::string& Value) {
    FValues.Write(Key, Value);
    if (FFile)
        FFile->setValue(QString::fromStdString(Key), QString::fromStdString(Value));
}

void TQtSettings::Remove(const std::string& Key) {
    FValues.Remove(Key);
    if (FFile)
        FFile->remove(QString::fromStdString(Key));
}

void TQtSettings::Flush() {
    if (FFile)
        FFile->sync();
}
