// SPDX-License-Identifier: MIT
// The desktop's style with one of its style hints answered "no".
#pragma once

#include <QProxyStyle>

namespace winsys {

class StyleWithout : public QProxyStyle {
public:
    explicit StyleWithout(StyleHint off) : m_off(off) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == m_off)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

private:
    StyleHint m_off;
};

} // namespace winsys
