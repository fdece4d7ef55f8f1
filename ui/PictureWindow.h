#pragma once

#include <QDialog>

class GifPicture;
class ImageControl;

// The picture window Bildanzeige: no frame and no title bar, white, the size of its picture.
// Created hidden at start-up and never destroyed; shown modally by the main window, closed by
// a click anywhere on the picture and by Escape, and by nothing else of its own.
class PictureWindow : public QDialog
{
    Q_OBJECT

public:
    explicit PictureWindow(QWidget* parent = nullptr);

    // Replaces the picture that fills the window, drawn centred and not stretched; an
    // animated one plays. The window's size stays: the caller sizes it after the picture.
    void setPicture(const GifPicture& picture);

    // Set at creation: the first showing centres the window on the primary screen once more,
    // keeping it from running past the top or left edge, and clears the mark for good.
    bool isMarkedToCentre() const { return m_markedToCentre; }

public Q_SLOTS:
    // A click on the picture or Escape: hides the window with the result "cancel".
    void dismiss();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ImageControl* m_image = nullptr;
    bool m_markedToCentre = true;
};
