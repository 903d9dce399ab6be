// Marks shown in the gutter, the ten numbered bookmarks among them, and the bookmark options.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Classes.h"

class TkxCustomEdit;
class TImageList;

// A position in the text plus what the gutter needs to show it. Changes to the line, the image or
// the visibility make the editor repaint the gutter lines concerned; the column and the bookmark
// number are just stored.
class TMark : public TObject {
public:
    explicit TMark(TkxCustomEdit* AOwner);
    std::string ClassName() const override { return "TMark"; }

    // The editor, or nullptr once the editor's mark list no longer holds this mark.
    virtual TkxCustomEdit* Edit();
    int Line() const { return FLine; }
    virtual void SetLine(int Value);
    int Column() const { return FColumn; }
    virtual void SetColumn(int Value) { FColumn = Value; }
    int ImageIndex() const { return FImageIndex; }
    virtual void SetImageIndex(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool InternalImage() const { return FInternalImage; }
    void SetInternalImage(bool Value);
    int BookmarkNumber() const { return FBookmarkNumber; }
    void SetBookmarkNumber(int Value) { FBookmarkNumber = Value; }
    // 0 is a bookmark number like 1 to 9, so a plain mark has to carry a negative one, such as -1.
    bool IsBookmark() const { return FBookmarkNumber >= 0; }

private:
    void InvalidateOwnLine();

    // Lines count from 1; 0 stands for not placed yet.
    int FLine = 0;
    int FColumn = 0;
    int FImageIndex = 0;
    // Not owned. Edit() clears it once the mark has left the editor's list.
    TkxCustomEdit* FEdit;
    // While this is false, SetLine and SetImageIndex repaint nothing, so a new mark can be set up
    // first and then shown with a single repaint.
    bool FVisible = false;
    bool FInternalImage = false;
    int FBookmarkNumber = 0;
};

using TMarks = std::array<TMark*, 16>;

// Owns its marks.
class TMarkList : public TObject {
public:
    explicit TMarkList(TkxCustomEdit* AOwner);
    ~TMarkList() override;
    std::string ClassName() const override { return "TMarkList"; }

    void Add(TMark* Mark);
    // Removes without freeing.
    void Remove(TMark* Mark);
    int Count() const { return int(FItems.size()); }
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and fails
    // the same check.
    TMark* Items(int Index) const { return FItems.at(size_t(Index)); }
    int IndexOf(const TMark* Mark) const;
    // The first 16 marks on Line in list order; the other entries nullptr.
    void MarksOnLine(int Line, TMarks& Marks) const;

    // Raised after Add or Remove has altered the list, not when a mark in it changes.
    TNotifyEvent OnChange;

private:
    TkxCustomEdit* FOwner;
    std::vector<TMark*> FItems;
};

class TkxBookMarkOpt : public TPersistent {
public:
    explicit TkxBookMarkOpt(TkxCustomEdit* AOwner);
    std::string ClassName() const override { return "TkxBookMarkOpt"; }
    void Assign(TPersistent* Source) override;

    TImageList* BookmarkImages() const { return FBookmarkImages; }
    void SetBookmarkImages(TImageList* Value);
    bool EnableKeys() const { return FEnableKeys; }
    // Raises no OnChange, unlike the other setters here.
    void SetEnableKeys(bool Value) { FEnableKeys = Value; }
    bool GlyphsVisible() const { return FGlyphsVisible; }
    void SetGlyphsVisible(bool Value);
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int Xoffset() const { return FXoffset; }
    void SetXoffset(int Value);

    TNotifyEvent OnChange;

private:
    // Not owned. The editor is registered with the list for notice of its end, so that this
    // pointer can be dropped in time.
    TImageList* FBookmarkImages = nullptr;
    bool FEnableKeys = true;
    bool FGlyphsVisible = true;
    int FLeftMargin = 2;
    TkxCustomEdit* FOwner;
    int FXoffset = 12;
};
