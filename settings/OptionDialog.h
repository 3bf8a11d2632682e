#pragma once

class QDialog;
class QLineEdit;
class QString;
class QWidget;

// What the two option dialogs share: a fixed-size dialog frame with the system menu and
// the caption's help button, help requests as pop-up topics, centred on the screen.
void setUpOptionDialog(QDialog *dialog);

// Tab enters each radio group of the dialog at its checked radio, however it was checked.
void keepTabStopsOnCheckedRadios(QWidget *dialog);

// A read-only edit drawn on the background of its page, as a line of text on the page.
void paintAsPageText(QLineEdit *edit);

// Blank: nothing left once every character up to U+0020 is removed from both ends, which
// is the byte rule of CP932 text (a full-width blank is not blank).
bool isBlankText(const QString &text);
