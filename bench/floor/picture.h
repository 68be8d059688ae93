// The floor's picture: a 600 x 400 image, white inside a black border, shown
// in place. A tick fills the image and repaints it at once.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

class FloorPicture : public QWidget {
public:
    FloorPicture() : m_image(600, 400, QImage::Format_RGB32) {
        setFixedSize(600, 400);
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.fill(Qt::white);
        for (int x = 0; x < 600; ++x) {
            m_image.setPixel(x, 0, 0);
            m_image.setPixel(x, 399, 0);
        }
        for (int y = 0; y < 400; ++y) {
            m_image.setPixel(0, y, 0);
            m_image.setPixel(599, y, 0);
        }
    }

    void Tick() {
        m_image.fill(Qt::white);
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};
