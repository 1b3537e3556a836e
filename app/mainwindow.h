/*
 * Ties a Qt form to a MIDI device inside one window object. Widget signals reach the on_..._...
 * slots by name, outgoing values leave through midiController and midiOut, and incoming packets
 * arrive from midiIn at onMidiMessageReceived(). Three timers run alongside: two once a second for
 * the port lists and the device check, one twice a second for checkActionState11(). The
 * constructor creates these parts in a fixed order, so a slot that fires early can meet members
 * that are still null.
 */
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

// The classes declared ahead here are used in this header only through pointers, so including it
// does not pull in their full definitions. A source file that calls into one of them includes that
// class's own header.
class QCheckBox;
class QComboBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QMenu;
class QAction;
class QMidiIn;
class QMidiOut;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QSlider;
class QTimer;
class MidiController;

// These macros open and close Qt's own namespace when Qt was built with one and expand to nothing
// otherwise, so the declaration matches the form class in both cases.
QT_BEGIN_NAMESPACE
namespace Ui {
// The form class shares its name with the window but lives in namespace Ui. Inside the window
// class a plain MainWindow means the window itself, so the form always needs the Ui:: prefix.
class MainWindow;
}
QT_END_NAMESPACE

// The panel's one window. Its members are spread over the folders of their
// concern: app/ (construction and window events), ui/ (looks), device/
// (device link and read-back), controls/ (effect controls) and presets/.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The steps depend on each other. The form must exist before its slots are connected and its
    // fonts fitted, midiOut before midiController, which takes it as an argument, and the
    // destinationLost callback before init_value(), whose sends may need it. The third timer is
    // created after initPresetComboBox(), so the slots of the first two can run while
    // actionStateTimer is still null.
    explicit MainWindow(QWidget* parent = nullptr);
    // Deletes the form object, which holds only pointers to the widgets. The widgets themselves
    // are children of the window and go afterwards with the QWidget base. Setting ui to null makes
    // a late use of it recognisable by a test.
    ~MainWindow() override;

    // ---- ui/: control styling
    void setable(QSlider* slider);
    void setdisable(QSlider* slider);
    // Runs in the constructor after the slots are connected but before midiOut and midiController
    // exist, so a combo box signal raised here reaches its handler while both pointers are null.
    void initcombox();
    // The constructor's last step, after the preset boxes have been set up and the third timer has
    // been started.
    void combox_setstyle();
    // Nothing in the program calls it.
    void setupScrollAreaWidgetContents();

    // ---- device/: port lists, connecting, read-back
    void update_outlist();
    // The constructor calls this directly after update_outlist(), once both port objects exist and
    // before the list timer starts, so the first scan does not wait a second for update_list().
    void update_inlist();
    void setActionCheckedState(QMenu* menu, const QString& label, bool checked);
    // Nothing in the program calls it.
    bool shouldActionBeChecked(QAction* action);
    // The label is taken by value, here and in the connect and disconnect calls below. A caller
    // may therefore pass a member such as currentOutDevice, and the text stays intact even if that
    // member changes during the call.
    void handleMidiOutDevice(QString label);
    void connectMidiOutDevice(QString label);
    void disconnectMidiOutDevice(QString label);
    QString getCorrespondingInDevice(QString label);
    bool connectCorrespondingInDevice(QString inLabel);
    void displayConnectionError(const QString& kind, const QString& name);
    void handleMidiInDevice(QString label);
    // Nothing in the program calls it.
    void connectMidiDevice(QString name, bool isOutput);
    void resetPresetComboBox();
    // The constructor does not go through this: it creates and starts deviceCheckTimer itself.
    void startCheckingDevices();
    void updateUI_readflag(int status, int controller, int value);
    void updateUI_line(int status, int controller, int value);
    void updateUI_mic(int status, int controller, int value);
    // Nothing in the program calls it.
    void updateUI_saveflag(int status, int controller, int value);
    // Nothing in the program calls it.
    void updateUI_factory(int status, int controller, int value);
    // The read request, its time-out and the received parameters' controls,
    // made on first use.
    class ConfigurationReadBack& readBack();

    // ---- controls/: start-up ranges and values
    void init_value();
    // Declared outside a slots section, so Qt's connection by name cannot find it and the
    // constructor's explicit connect is what ties it to the slider. Moved into a slots section it
    // would be connected both ways, and one release would run it twice.
    void on_verticalSlider_line_3_5_sliderReleased();
    // The behaviours behind the effect controls' handlers, made on first use.
    class EffectControls& effectControls();

    // ---- presets/
    void initPresetComboBox();
    QString getIniFilePath() const;
    // QSettings resolves keys and child groups relative to its current group, so a beginGroup()
    // the caller has left open changes what can be found through this reference.
    QString findGroupNameForPresetName(class QSettings& settings, const QString& presetName);
    void loadPreset(const QString& presetName, const QString& kind);
    // Save and Add report whether the preset file was written.
    // Nothing in the program calls it.
    bool savePreset(const QString& presetName, const QString& kind);
    bool savePreset_new(const QString& presetName, const QString& kind);
    void savePresetWithName(const QString& kind, QComboBox* box);
    void saveSettingsAs();
    // The controls behind the preset keys and a load's moving of them, made
    // on first use.
    class PresetControls& presetControls();

    // ---- app/: About dialog, user manuals, Exit

public slots:
    // Nothing in the program calls it.
    void update_device_list();
    // Its timer is already running during init_value(), so it must cope with a window whose preset
    // boxes have not been set up yet.
    void update_list();
    // Takes a whole packet, which may hold many messages back to back: the bytes BF 01 1E BF 01 5A
    // are two Control Changes for controller 1, with values 30 and 90. The benchmark opens a dump
    // with BF 7E 00 and closes it with BF 7E 01 in separate calls, so the dump state lasts from
    // one packet to the next. Outside a dump the messages are only logged.
    void onMidiMessageReceived(const QByteArray& message);

protected slots:
    // Reached in two ways: from deviceCheckTimer once a second, and directly from midiController's
    // destinationLost callback in the middle of a send. In the second case the sending handler is
    // still on the call stack and goes on after the ports have been closed.
    void checkDevices();
    // Because one press runs this twice, its effect has to be one that a second run leaves
    // unchanged.
    void on_verticalSlider_line_3_5_sliderPressed();

private slots:
    void saveSettings();
    // Nothing in the program calls it.
    void loadSettings();
    // Nothing in the program calls it.
    void onDeviceChanged();
    // Called every 500 ms. Its timer starts only after the start-up sends and
    // initPresetComboBox(), so unlike the two one-second slots it is not called by its timer while
    // those are still running.
    void checkActionState11();

    // Block parameter sliders
    void on_verticalSlider_line2_1_1_valueChanged(int value);
    // The name makes the connection: on_, then the widget's object name, then the signal. This one
    // belongs to the object verticalSlider_line2_1_2 and its valueChanged(int). Renaming the
    // widget or the slot alone still compiles but leaves the slider without a handler.
    void on_verticalSlider_line2_1_2_valueChanged(int value);
    void on_verticalSlider_line2_1_3_valueChanged(int value);
    void on_verticalSlider_line2_1_4_valueChanged(int value);
    void on_verticalSlider_line2_2_1_valueChanged(int value);
    void on_verticalSlider_line2_3_1_valueChanged(int value);
    void on_verticalSlider_line2_3_2_valueChanged(int value);
    void on_verticalSlider_line2_3_3_valueChanged(int value);
    void on_verticalSlider_line2_3_4_valueChanged(int value);
    void on_verticalSlider_line2_3_5_valueChanged(int value);
    void on_verticalSlider_line2_4_1_valueChanged(int value);
    void on_verticalSlider_line2_5_1_valueChanged(int value);
    void on_horizontalSlider_line2_6_1_valueChanged(int value);
    // valueChanged is emitted for setValue() in code as well as for a drag, but not when the value
    // stays the same. Code that moves a slider therefore runs its handler too, unless it blocks
    // the slider's signals first.
    void on_verticalSlider_line_1_1_valueChanged(int value);
    void on_verticalSlider_line_1_2_valueChanged(int value);
    void on_verticalSlider_line_1_3_valueChanged(int value);
    void on_verticalSlider_line_1_4_valueChanged(int value);
    void on_verticalSlider_line_2_1_valueChanged(int value);
    void on_verticalSlider_line_3_1_valueChanged(int value);
    void on_verticalSlider_line_3_2_valueChanged(int value);
    void on_verticalSlider_line_3_3_valueChanged(int value);
    void on_verticalSlider_line_3_4_valueChanged(int value);
    // This slider has press and release handlers as well. With Qt's default tracking, a drag gives
    // sliderPressed, then a valueChanged for each change, then sliderReleased, while a change by
    // keyboard or by setValue() gives valueChanged alone.
    void on_verticalSlider_line_3_5_valueChanged(int value);
    void on_verticalSlider_line_3_6_valueChanged(int value);
    void on_verticalSlider_line_4_1_valueChanged(int value);
    // The 22 breaks the numbering of its neighbours, but it is part of the object name the slot is
    // matched by, so it can only change together with the form.
    void on_verticalSlider_line_4_22_valueChanged(int value);
    void on_verticalSlider_line_4_3_valueChanged(int value);
    void on_verticalSlider_line_4_4_valueChanged(int value);
    void on_verticalSlider_line_4_5_valueChanged(int value);
    void on_verticalSlider_line_5_1_valueChanged(int value);
    void on_horizontalSlider_line_6_1_valueChanged(int value);
    // Equaliser sliders
    void on_checkBox2_F1_1_1_valueChanged(int value);
    // The objects are named checkBox but are sliders: QCheckBox has no valueChanged signal. The
    // middle number runs from 1 to 10 and the last from 1 to 4, which makes 40 slots here and 40
    // more for the checkBox_F1 names. The check boxes proper have one number less and use
    // stateChanged.
    void on_checkBox2_F1_1_2_valueChanged(int value);
    void on_checkBox2_F1_1_3_valueChanged(int value);
    void on_checkBox2_F1_1_4_valueChanged(int value);
    void on_checkBox2_F1_2_1_valueChanged(int value);
    void on_checkBox2_F1_2_2_valueChanged(int value);
    void on_checkBox2_F1_2_3_valueChanged(int value);
    void on_checkBox2_F1_2_4_valueChanged(int value);
    void on_checkBox2_F1_3_1_valueChanged(int value);
    void on_checkBox2_F1_3_2_valueChanged(int value);
    void on_checkBox2_F1_3_3_valueChanged(int value);
    void on_checkBox2_F1_3_4_valueChanged(int value);
    void on_checkBox2_F1_4_1_valueChanged(int value);
    void on_checkBox2_F1_4_2_valueChanged(int value);
    void on_checkBox2_F1_4_3_valueChanged(int value);
    void on_checkBox2_F1_4_4_valueChanged(int value);
    void on_checkBox2_F1_5_1_valueChanged(int value);
    void on_checkBox2_F1_5_2_valueChanged(int value);
    void on_checkBox2_F1_5_3_valueChanged(int value);
    void on_checkBox2_F1_5_4_valueChanged(int value);
    void on_checkBox2_F1_6_1_valueChanged(int value);
    void on_checkBox2_F1_6_2_valueChanged(int value);
    void on_checkBox2_F1_6_3_valueChanged(int value);
    void on_checkBox2_F1_6_4_valueChanged(int value);
    void on_checkBox2_F1_7_1_valueChanged(int value);
    void on_checkBox2_F1_7_2_valueChanged(int value);
    void on_checkBox2_F1_7_3_valueChanged(int value);
    void on_checkBox2_F1_7_4_valueChanged(int value);
    void on_checkBox2_F1_8_1_valueChanged(int value);
    void on_checkBox2_F1_8_2_valueChanged(int value);
    void on_checkBox2_F1_8_3_valueChanged(int value);
    void on_checkBox2_F1_8_4_valueChanged(int value);
    void on_checkBox2_F1_9_1_valueChanged(int value);
    void on_checkBox2_F1_9_2_valueChanged(int value);
    void on_checkBox2_F1_9_3_valueChanged(int value);
    void on_checkBox2_F1_9_4_valueChanged(int value);
    void on_checkBox2_F1_10_1_valueChanged(int value);
    void on_checkBox2_F1_10_2_valueChanged(int value);
    void on_checkBox2_F1_10_3_valueChanged(int value);
    void on_checkBox2_F1_10_4_valueChanged(int value);
    void on_checkBox_F1_1_1_valueChanged(int value);
    void on_checkBox_F1_1_2_valueChanged(int value);
    void on_checkBox_F1_1_3_valueChanged(int value);
    void on_checkBox_F1_1_4_valueChanged(int value);
    void on_checkBox_F1_2_1_valueChanged(int value);
    void on_checkBox_F1_2_2_valueChanged(int value);
    void on_checkBox_F1_2_3_valueChanged(int value);
    void on_checkBox_F1_2_4_valueChanged(int value);
    void on_checkBox_F1_3_1_valueChanged(int value);
    void on_checkBox_F1_3_2_valueChanged(int value);
    void on_checkBox_F1_3_3_valueChanged(int value);
    void on_checkBox_F1_3_4_valueChanged(int value);
    void on_checkBox_F1_4_1_valueChanged(int value);
    void on_checkBox_F1_4_2_valueChanged(int value);
    void on_checkBox_F1_4_3_valueChanged(int value);
    void on_checkBox_F1_4_4_valueChanged(int value);
    void on_checkBox_F1_5_1_valueChanged(int value);
    void on_checkBox_F1_5_2_valueChanged(int value);
    void on_checkBox_F1_5_3_valueChanged(int value);
    void on_checkBox_F1_5_4_valueChanged(int value);
    void on_checkBox_F1_6_1_valueChanged(int value);
    void on_checkBox_F1_6_2_valueChanged(int value);
    void on_checkBox_F1_6_3_valueChanged(int value);
    void on_checkBox_F1_6_4_valueChanged(int value);
    void on_checkBox_F1_7_1_valueChanged(int value);
    void on_checkBox_F1_7_2_valueChanged(int value);
    void on_checkBox_F1_7_3_valueChanged(int value);
    void on_checkBox_F1_7_4_valueChanged(int value);
    void on_checkBox_F1_8_1_valueChanged(int value);
    void on_checkBox_F1_8_2_valueChanged(int value);
    void on_checkBox_F1_8_3_valueChanged(int value);
    void on_checkBox_F1_8_4_valueChanged(int value);
    void on_checkBox_F1_9_1_valueChanged(int value);
    void on_checkBox_F1_9_2_valueChanged(int value);
    void on_checkBox_F1_9_3_valueChanged(int value);
    void on_checkBox_F1_9_4_valueChanged(int value);
    void on_checkBox_F1_10_1_valueChanged(int value);
    void on_checkBox_F1_10_2_valueChanged(int value);
    void on_checkBox_F1_10_3_valueChanged(int value);
    void on_checkBox_F1_10_4_valueChanged(int value);
    // Block enables, mutes and filter enables
    void on_checkBox_line2_1_stateChanged(int arg1);
    // arg1 is a Qt::CheckState, so a ticked box arrives as 2 and a cleared one as 0; 1 means
    // partially checked. Compare with Qt::Checked or test for non-zero, not for 1.
    void on_checkBox_line2_2_stateChanged(int arg1);
    void on_checkBox_line2_3_stateChanged(int arg1);
    void on_checkBox_line2_4_stateChanged(int arg1);
    void on_checkBox_line2_5_stateChanged(int arg1);
    void on_checkBox_line2_6_stateChanged(int arg1);
    void on_line_pregain_mute_stateChanged(int arg1);
    void on_line_gain_mute_stateChanged(int arg1);
    void on_checkBox2_F1_1_stateChanged(int arg1);
    void on_checkBox2_F1_2_stateChanged(int arg1);
    void on_checkBox2_F1_3_stateChanged(int arg1);
    void on_checkBox2_F1_4_stateChanged(int arg1);
    void on_checkBox2_F1_5_stateChanged(int arg1);
    void on_checkBox2_F1_6_stateChanged(int arg1);
    void on_checkBox2_F1_7_stateChanged(int arg1);
    void on_checkBox2_F1_8_stateChanged(int arg1);
    void on_checkBox2_F1_9_stateChanged(int arg1);
    void on_checkBox2_F1_10_stateChanged(int arg1);
    void on_checkBox_line_1_stateChanged(int arg1);
    void on_checkBox_line_2_stateChanged(int arg1);
    void on_checkBox_line_3_stateChanged(int arg1);
    void on_checkBox_line_4_stateChanged(int arg1);
    void on_checkBox_line_5_stateChanged(int arg1);
    void on_checkBox_line_6_stateChanged(int arg1);
    void on_mic_pregain_mute_stateChanged(int arg1);
    void on_mic_gain_mute_stateChanged(int arg1);
    void on_checkBox_F1_1_stateChanged(int arg1);
    void on_checkBox_F1_2_stateChanged(int arg1);
    void on_checkBox_F1_3_stateChanged(int arg1);
    void on_checkBox_F1_4_stateChanged(int arg1);
    void on_checkBox_F1_5_stateChanged(int arg1);
    void on_checkBox_F1_6_stateChanged(int arg1);
    void on_checkBox_F1_7_stateChanged(int arg1);
    void on_checkBox_F1_8_stateChanged(int arg1);
    void on_checkBox_F1_9_stateChanged(int arg1);
    void on_checkBox_F1_10_stateChanged(int arg1);
    // Nothing in the program calls it.
    void on_checkBox2_F4_1_stateChanged(int arg1);
    // Equaliser filter types
    void on_comboBox2_F1_1_currentIndexChanged(int index);
    // index is -1 when the box is emptied or has no selection, so it needs a check before it is
    // used as a position. Adding the first entry to an empty box moves it from -1 to 0 and emits
    // the signal as well.
    void on_comboBox2_F1_2_currentIndexChanged(int index);
    void on_comboBox2_F1_3_currentIndexChanged(int index);
    void on_comboBox2_F1_4_currentIndexChanged(int index);
    void on_comboBox2_F1_5_currentIndexChanged(int index);
    void on_comboBox2_F1_6_currentIndexChanged(int index);
    void on_comboBox2_F1_7_currentIndexChanged(int index);
    void on_comboBox2_F1_8_currentIndexChanged(int index);
    void on_comboBox2_F1_9_currentIndexChanged(int index);
    void on_comboBox2_F1_10_currentIndexChanged(int index);
    void on_comboBox_F1_1_currentIndexChanged(int index);
    void on_comboBox_F1_2_currentIndexChanged(int index);
    void on_comboBox_F1_3_currentIndexChanged(int index);
    void on_comboBox_F1_4_currentIndexChanged(int index);
    void on_comboBox_F1_5_currentIndexChanged(int index);
    void on_comboBox_F1_6_currentIndexChanged(int index);
    void on_comboBox_F1_7_currentIndexChanged(int index);
    void on_comboBox_F1_8_currentIndexChanged(int index);
    void on_comboBox_F1_9_currentIndexChanged(int index);
    void on_comboBox_F1_10_currentIndexChanged(int index);
    // Nothing in the program calls these twenty (no signal of this name takes a text).
    void on_comboBox2_F1_1_currentIndexChanged(const QString& arg1);
    // Since the name is overloaded for int and text, a connect that takes the slot's address has
    // to choose one with qOverload<int> or qOverload<const QString&>.
    void on_comboBox2_F1_2_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_3_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_4_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_5_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_6_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_7_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_8_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_9_currentIndexChanged(const QString& arg1);
    void on_comboBox2_F1_10_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_1_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_2_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_3_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_4_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_5_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_6_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_7_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_8_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_9_currentIndexChanged(const QString& arg1);
    void on_comboBox_F1_10_currentIndexChanged(const QString& arg1);
    // Preset bars
    void on_preset_comboBox_line_currentIndexChanged(int index);
    // Nothing in the program calls it.
    void on_preset_comboBox_line_currentIndexChanged(const QString& arg1);
    // Picking an entry with a different text raises both the index and the text signal, so this
    // slot and the int one above both run for a single choice. In an editable box, typing can
    // change the text while the index stays put.
    void on_preset_comboBox_line_currentTextChanged(const QString& arg1);
    void on_preset_comboBox_line2_currentIndexChanged(int index);
    // Nothing in the program calls it.
    void on_preset_comboBox_line2_currentIndexChanged(const QString& arg1);
    void on_preset_comboBox_line2_currentTextChanged(const QString& arg1);
    void on_ad_preset_2_clicked();
    void on_ed_preset_2_clicked();
    void on_save_pushButton_clicked();
    void on_ad_preset_clicked();
    void on_ed_preset_clicked();
    void on_save_pushButton2_clicked();
    void on_pushButton_default_6_clicked();
    void on_pushButton_default_clicked();
    // Device commands
    void on_pushButton_set_6_clicked();
    void on_pushButton_read_6_clicked();
    void on_pushButton_set_clicked();
    void on_pushButton_read_clicked();
    // Menu actions
    void on_actionOpen_triggered();
    void on_actionSave_File_triggered();
    void on_actionSave_File_AS_triggered();
    // Asks first and quits only on Yes. quit() tells the event loop to end, so this slot still
    // returns normally before the application finishes.
    void on_actionExit_triggered();
    // The dialog lives on the stack and exec() blocks until it is closed. Its nested event loop
    // keeps the window's timers and queued MIDI packets running meanwhile.
    void on_actionAbout_triggered();
    void on_actionFactory_triggered();
    // An outside viewer cannot read a path inside the program's resources, so the PDF is first
    // copied to the manuals folder in the user's cache and the copy is opened. The first step that
    // fails shows a warning and ends the attempt. The plus sign in the resource name becomes a
    // space in the copy's name.
    void on_actionEnglish_Manual_triggered();
    // Works like the English one, but both names contain non-ASCII characters. QString reads such
    // literals as UTF-8, so the source file must stay in that encoding for the resource to be
    // found.
    void on_actionChinese_Manual_triggered();
    void on_actionUser_Manual_triggered();

protected:
    // Returning true for a wheel event on a QSlider ends its delivery, so the slider does not
    // move; everything else goes to the base class. It acts only on objects that have had this
    // window installed as their event filter.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Draws dashed black outlines on the window's own surface, so child widgets lying over them
    // hide them.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // Data members in the window's declaration order. Other parts of the
    // system and the tests read them directly.
    int outPortIndex = -1;
    // Created in the constructor's initialiser list, but its widget pointers are valid only after
    // setupUi().
    Ui::MainWindow* ui = nullptr;
    // Null until the form is built, its slots are connected and initcombox() has run. The window
    // does not delete it.
    QMidiOut* midiOut = nullptr;
    QString currentOutDevice;
    QStringList outDeviceNames;
    // The three timers are children of the window and are destroyed with it. Their slots run on
    // the window's thread, so one interrupts another handler only where that handler processes
    // events, as the pauses in a send do.
    QTimer* listTimer = nullptr;
    QTimer* deviceCheckTimer = nullptr;
    QTimer* actionStateTimer = nullptr;
    // value() returns 0 for an unknown key, which looks the same as a stored 0, so use contains()
    // to tell them apart. Inserting under an existing key replaces its number. Both hold for
    // inDeviceIndex too.
    QMap<QString, int> outDeviceIndex;
    QMap<QString, QString> outDevices;
    QMap<QString, QString> inDevices;
    // Still null while the constructor first fills the port lists. It outlives the window, yet its
    // destinationLost callback holds the window's pointer, so nothing may send through it once the
    // window is gone.
    MidiController* midiController = nullptr;
    QMap<QString, int> inDeviceIndex;
    QString currentInDevice;
    QStringList inDeviceNames;
    // Parented to the window and destroyed with it, unlike midiOut and midiController.
    QMidiIn* midiIn = nullptr;
    QString currentSettingsFile;
    // Counts from 1, while the stacked widget counts from 0: the constructor pairs page 1 with
    // stack index 0.
    int currentPage = 1;
    // paintEvent() ignores frameRect1 while this is false. Changing a flag or a rectangle does not
    // repaint by itself; update() has to follow.
    bool showFrame1 = false;
    bool showFrame2 = false;
    int sendEnabled = 1;
    // In the window's own coordinates, since the painter is opened on the window and not on a
    // scroll area.
    QRect frameRect1;
    QRect frameRect2;
    bool start_read_flag = false;
    // Set back to 0 after init_value(), so nothing the start-up values put here remains.
    int sliderInitialValue = 0;
    // The hidden input actions of the last input scan; a rebuild frees them.
    QList<QAction*> inputActions;
    // Menu and input entries whose triggered handler is running, once per
    // nesting, and those among them that a rebuild dropped meanwhile: these
    // are freed when their last handler has returned.
    QList<QAction*> runningEntries;
    // An action must not be deleted while its triggered signal is still being delivered. If an
    // entry's handler is running twice, nested, the entry stands twice in runningEntries; after a
    // rebuild drops it, the inner return leaves one mention and only the outer return lets it be
    // freed.
    QList<QAction*> heldEntries;

private:
    // The helpers behind readBack(), effectControls() and presetControls(),
    // made on first use and owned by the window.
    class ConfigurationReadBack* readBack_ = nullptr;
    // Null until effectControls() is first called, so go through that accessor and not this
    // pointer. The word class in the declaration names a type in the enclosing namespace, not one
    // nested in the window, which is why no separate forward declaration is needed.
    class EffectControls* effectControls_ = nullptr;
    class PresetControls* presetControls_ = nullptr;
};
