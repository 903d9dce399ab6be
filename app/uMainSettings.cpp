// What the main window keeps between runs: the recent files, its placement and the zoom.
#include <algorithm>
#include <string>

#include "app/uMain.h"
#include "editor/kxCustomEdit.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/SysUtils.h"

namespace {

const char* const RecentKey = "RecentFiles/File";
const char* const PlacementKey = "Window/Placement";
const char* const ZoomKey = "Editor/FontSize";

// A file name as a menu caption: in the code page the menus are drawn in, '&' kept as one.
std::string RecentCaption(int Number, const std::string& Name) {
    std::string caption = "&" + std::to_string(Number % 10) + " ";
    for (char c : CodePageFromUtf8(Name)) {
        if (c == '&')
            caption += '&';
        caption += c;
    }
    return caption;
}

} // namespace

std::vector<std::string> TfrmMain::RecentFiles() const {
    std::vector<std::string> files = Settings()->ReadList(RecentKey);
    if (files.size() > size_t(MaxRecentFiles))
        files.resize(size_t(MaxRecentFiles));
    return files;
}

void TfrmMain::NoteRecentFile(const std::string& Name) {
    if (Name.empty() || Name == "*")
        return;
    std::vector<std::string> files = RecentFiles();
    files.erase(std::remove(files.begin(), files.end(), Name), files.end());
    files.insert(files.begin(), Name);
    if (files.size() > size_t(MaxRecentFiles))
        files.resize(size_t(MaxRecentFiles));
    Settings()->WriteList(RecentKey, files);
    // Written at once: another window of the program started now sees it.
    Settings()->Flush();
    UpdateRecentMenu();
}

void TfrmMain::UpdateRecentMenu() {
    std::vector<std::string> files = RecentFiles();
    // Files that are gone are left out of the menu (and kept in the list: a drive may be
    // back later).
    int shown = 0;
    for (const std::string& file : files) {
        if (shown == MaxRecentFiles || !FileExists(file))
            continue;
        TMenuItem* item = RecentFile[shown++];
        item->Caption = RecentCaption(shown, file);
        item->Hint = file;
        item->Visible = true;
    }
    for (int i = shown; i < MaxRecentFiles; ++i) {
        RecentFile[i]->Visible = false;
        RecentFile[i]->Hint.clear();
    }
    N14->Visible = shown > 0;
    ClearRecent1->Enabled = !files.empty();
    MenuChanged();
}

void TfrmMain::RecentFileClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || item->Hint.empty())
        return;
    std::string name = item->Hint;
    if (!SaveChangesFirst("Save changes?")) {
        UpdateCaptionAndMenus();
        return;
    }
    // As Open reads a file: its tabs become spaces.
    LoadDocument(name);
    NoteRecentFile(name);
    UpdateCaptionAndMenus();
}

void TfrmMain::ClearRecent1Click(TObject*) {
    Settings()->WriteList(RecentKey, {});
    Settings()->Flush();
    UpdateRecentMenu();
}

void TfrmMain::RestoreSettings() {
    RestorePlacement(Settings()->ReadString(PlacementKey));
    SetZoom(Settings()->ReadInteger(ZoomKey, DefaultZoom));
    UpdateRecentMenu();
}

void TfrmMain::StoreSettings() {
    std::string placement = SavePlacement();
    if (!placement.empty())
        Settings()->Write(PlacementKey, placement);
    Settings()->WriteInteger(ZoomKey, FZoom);
    Settings()->Flush();
}

void TfrmMain::FormClose(TObject*, TCloseAction&) {
    StoreSettings();
}
