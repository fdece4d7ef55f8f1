#pragma once

#include <QBuffer>
#include <QImage>
#include <QMovie>
#include <QWidget>

#include <memory>

// Shows one picture at its own size, centred in the control and never stretched; a larger
// picture is cut evenly on both sides. A left click (press and release inside) is reported.
// An animated GIF plays while the control is visible and rests while it is hidden.
class ImageControl : public QWidget
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget* parent = nullptr);
    ~ImageControl() override;

    // The still picture: the first image of an animation.
    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // first: the still picture; gif: the whole file, decoded as GIF whatever it looks like.
    void setAnimatedPicture(const QImage& first, const QByteArray& gif);
    bool isAnimated() const { return m_movie != nullptr; }
    // What is drawn now: the animation's current frame, or the still picture.
    QImage shownImage() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void stopAnimation();

    QImage m_picture;
    std::unique_ptr<QBuffer> m_animationData;
    std::unique_ptr<QMovie> m_movie;
    bool m_pressed = false;
};
