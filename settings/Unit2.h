#pragma once

#include <QDialog>

#include <cstdint>

#include "settings/CommittedSlots.h"
#include "ui_Unit2.h"

// The environment dialog: the heading font of each charset class, and the direction and
// pitch filters and the ANSI-ahead option of the SHIFTJIS class. The run reads its
// controls; OK commits them and every close puts the committed values back.
class TForm2 : public QDialog, public Ui::TForm2
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    void FormCreate();
    void Button2Click(); // OK
    void Button1Click(); // Cancel
    void FormClose();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void RadioButton11Click();
    void RadioButton12Click();

    void CommitControls();
    void RevertControls();

    // The committed settings: slot i of a kind belongs to saved value i of that kind.
    QRadioButton *RadioSlots[slotCapacity] = {};
    QCheckBox *CheckSlots[slotCapacity] = {};
    QComboBox *ComboSlots[slotCapacity] = {};
    QLineEdit *EditSlots[slotCapacity] = {};
    std::int32_t RadioCount = 0;
    std::int32_t CheckCount = 0;
    std::int32_t ComboCount = 0;
    std::int32_t EditCount = 0;
    bool SavedRadio[slotCapacity] = {};
    bool SavedCheck[slotCapacity] = {};
    std::int32_t SavedCombo[slotCapacity] = {}; // -1: nothing selected
    std::int32_t SavedEdit[slotCapacity] = {};

protected:
    // Accept, reject, Esc and the close box all end here.
    void done(int result) override;
};

extern TForm2 *Form2;
