#include "ui/widgets/ImageControl.h"

#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{}

ImageControl::~ImageControl()
{
    stopAnimation(); // the movie reads from the buffer: it goes first
}

void ImageControl::stopAnimation()
{
    m_movie.reset();
    m_animationData.reset();
}

void ImageControl::setPicture(const QImage& picture)
{
    stopAnimation();
    m_picture = picture;
    update();
}

void ImageControl::setAnimatedPicture(const QImage& first, const QByteArray& gif)
{
    setPicture(first);
    m_animationData = std::make_unique<QBuffer>();
    m_animationData->setData(gif);
    m_animationData->open(QIODevice::ReadOnly);
    m_movie = std::make_unique<QMovie>(m_animationData.get(), QByteArray("gif"));
    // Frames are decoded as they come: a long animation of large pictures is not held whole.
    m_movie->setCacheMode(QMovie::CacheNone);
    connect(m_movie.get(), &QMovie::frameChanged, this, [this] { update(); });
    if (isVisible())
        m_movie->start();
}

QImage ImageControl::shownImage() const
{
    // An animation that has played to its end keeps its last frame.
    if (m_movie && !m_movie->currentImage().isNull())
        return m_movie->currentImage();
    return m_picture;
}

void ImageControl::paintEvent(QPaintEvent*)
{
    const QImage image = shownImage();
    if (image.isNull())
        return; // the window's own background shows
    QPainter painter(this);
    // Integer halves truncated toward zero, as the old control placed a centred picture.
    const QPoint origin((width() - image.width()) / 2, (height() - image.height()) / 2);
    painter.drawImage(origin, image);
}

void ImageControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_movie && m_movie->state() == QMovie::NotRunning)
        m_movie->start();
}

void ImageControl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_movie)
        m_movie->stop(); // the next showing starts again from the first frame
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
