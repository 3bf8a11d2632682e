#include "shell/RunSettingsReader.h"

#include "settings/Unit2.h"
#include "settings/Unit3.h"
#include "shell/Unit1.h"

static_assert(TForm2::headingClassCount == settingsClassCount);
static_assert(TForm3::sampleClassCount == settingsClassCount);

namespace {

Admission readAdmission()
{
    Admission a;
    a.classes = {Form1->CheckBoxSYMBOL->isChecked(), Form1->CheckBoxANSI->isChecked(),
                 Form1->CheckBoxSHIFTJIS->isChecked()};
    // Vertical and proportional are what is left when neither of their radios is checked.
    if (Form2->directionBoth())
        a.direction = Direction::Both;
    else if (Form2->directionHorizontal())
        a.direction = Direction::Horizontal;
    else
        a.direction = Direction::Vertical;
    if (Form2->pitchBoth())
        a.pitch = Pitch::Both;
    else if (Form2->pitchFixed())
        a.pitch = Pitch::Fixed;
    else
        a.pitch = Pitch::Proportional;
    return a;
}

QString chosenText(int charsetClass)
{
    const TForm3::SampleControls sample = Form3->sampleControls(charsetClass);
    return sample.standard->isChecked() ? sample.standardText->text() : sample.customText->text();
}

} // namespace

RunSettings readRunSettings()
{
    RunSettings s;
    s.admission = readAdmission();
    s.sizes = {Form1->CheckBox8pt->isChecked(), Form1->CheckBox12pt->isChecked(),
               Form1->CheckBox30pt->isChecked(), Form1->CheckBox60pt->isChecked()};
    for (int c = 0; c < settingsClassCount; ++c)
        s.sampleTexts.at(c) = chosenText(c);
    s.ansiAhead = Form2->ansiAhead();

    Form2->fillFontLists(); // a list never shown yet is still empty
    for (int c = 0; c < settingsClassCount; ++c) {
        const TForm2::HeadingControls heading = Form2->headingControls(c);
        if (!heading.specified->isChecked())
            continue;
        // No selected item gives an empty face name.
        s.headings.at(c) = HeadingChoice{heading.face->itemText(heading.face->currentIndex()),
                                         heading.size->text()};
    }
    return s;
}
