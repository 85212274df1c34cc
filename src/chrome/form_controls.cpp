/*
 * Creates the controls of fixed-layout forms. Each helper makes a widget as a child of parent, so
 * the parent owns it, and gives it an object name and a geometry in the parent's coordinates
 * through one shared template. The button helper also sets the property that the style sheet
 * matches to narrow its padding.
 */
#include "chrome/form_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Returns the same pointer with its own type, so each helper can name and place its widget and
// still hand back a QLabel, a QPushButton and so on.
template <typename Widget>
Widget* placed(Widget* widget, const QString& name, QRect place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

}  // namespace

QLabel* form_label(QWidget* parent, const QString& name, const QString& text, QRect place) {
    return placed(new QLabel(text, parent), name, place);
}

QLabel* form_transparent_label(QWidget* parent, const QString& name, const QString& text,
                               QRect place) {
    QLabel* label = form_label(parent, name, text, place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QPushButton* form_button(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* button = placed(new QPushButton(text, parent), name, place);
    // The skin gives buttons sized by their text room around it; a button
    // of the form's size keeps that room for the text (导出到Excel).
    button->setProperty("form", true);
    return button;
}

QLineEdit* form_edit(QWidget* parent, const QString& name, QRect place) {
    return placed(new QLineEdit(parent), name, place);
}

QRadioButton* form_radio(QWidget* parent, const QString& name, const QString& text, QRect place) {
    return placed(new QRadioButton(text, parent), name, place);
}
