/*
 * Edits the simulated station's settings in a modal Qt dialog. The constructor copies the
 * station's settings into working_ and fills the widgets from that copy; later code finds most
 * widgets again by object name, so the names given here and the lookups must agree. One set of
 * unit widgets serves the three systems: store_unit and load_unit swap its contents when the
 * fixture choice changes. On OK, accept writes the copy to the settings file and then hands it to
 * the station, while the start buttons and "Next unit" call the station directly, so Cancel does
 * not undo them.
 */
#include "platform/audio/sim/gui/panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/audio/sim/driver.h"
#include "platform/audio/sim/station.h"

namespace audio::gui {
namespace {

// The name is both the widget's object name and the key for findChild; the member pointer lets
// load_unit and store_unit copy a field without code of its own.
struct UnitField {
    const char* name;
    const char* label;
    double sim::UnitSettings::*member;
    double min, max;
    int decimals;
};

// The limits equal those visit_unit applies to the same keys when the file is read. Change both
// together, or a value accepted here is cut at the next start.
constexpr UnitField kUnitFields[] = {
    {"re", "Re (ohm)", &sim::UnitSettings::re, 0.1, 1000, 2},
    {"le", "Le (mH)", &sim::UnitSettings::le, 0, 100, 3},
    {"fs", "fs (Hz)", &sim::UnitSettings::fs, 1, 5000, 1},
    {"qms", "Qms", &sim::UnitSettings::qms, 0.1, 100, 2},
    {"bl", "Bl (T m)", &sim::UnitSettings::bl, 0.1, 100, 2},
    {"mms", "Mms (g)", &sim::UnitSettings::mms, 0.01, 10000, 2},
    {"sd", "Sd (cm2)", &sim::UnitSettings::sd, 0.1, 10000, 1},
    {"distance", "Microphone distance (m)", &sim::UnitSettings::distance, 0.01, 10, 2},
    {"defect_rate", "Defective units (%)", &sim::UnitSettings::defect_rate, 0, 100, 1},
};

// Qt takes a single ampersand in a check box label as a shortcut mark, so the doubled one is what
// shows as "&".
constexpr struct {
    const char* name;
    const char* label;
    bool sim::UnitSettings::*member;
} kUnitChecks[] = {
    {"polarity_reversed", "Polarity reversed", &sim::UnitSettings::polarity_reversed},
    {"rub_buzz", "Rub && buzz", &sim::UnitSettings::rub_buzz},
};

// Returns the widget in its own type, so that creating, naming and adding it fit in one
// expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QSpinBox* spin(const char* name, int min, int max, int value) {
    auto* s = named(new QSpinBox, name);
    // The range comes before the value: a new spin box spans 0 to 99 and would cut a latency of
    // 256 to 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

}  // namespace

void register_sim_backend() {
    // The qualified name is needed, since the plain one would call this function again.
    audio::register_sim_backend();
    sim::set_panel_opener([](sim::Station& station) {
        // The panel keeps a reference to the station, which holds because exec returns only when
        // the dialog has closed.
        SimPanel panel(station, QApplication::activeWindow());
        panel.exec();
    });
}

SimPanel::SimPanel(sim::Station& station, QWidget* parent)
    : QDialog(parent), station_(station), working_(station.settings()) {
    setWindowTitle(tr("Simulated Z950 station"));
    auto* top = new QVBoxLayout(this);

    auto* iface = new QGroupBox(tr("Audio interface"));
    auto* iform = new QFormLayout(iface);
    auto* pacing = named(new QComboBox, "pacing");
    pacing->addItems({tr("Real time"), tr("As fast as possible")});
    pacing->setCurrentIndex(working_.pacing == sim::Pacing::fast ? 1 : 0);
    iform->addRow(tr("Pacing"), pacing);
    auto* size = named(new QComboBox, "buffer_size");
    // Gives nine sizes, 32 to 8192. Each item carries its number as data, which findData matches
    // here and accept reads back.
    for (int n = 32; n <= 8192; n *= 2) size->addItem(QString::number(n), n);
    size->setCurrentIndex(size->findData(working_.buffer_size));
    iform->addRow(tr("Buffer size (samples)"), size);
    iform->addRow(tr("Input latency beyond a buffer"),
                  spin("input_latency", 0, 8192, working_.input_latency));
    iform->addRow(tr("Output latency beyond a buffer"),
                  spin("output_latency", 0, 8192, working_.output_latency));
    top->addWidget(iface);

    auto* ins = new QGroupBox(tr("Instrument"));
    auto* nform = new QFormLayout(ins);
    nform->addRow(tr("Serial number"), spin("serial", 0, 999999, working_.serial));
    nform->addRow(tr("Model"), spin("model", 0, 1, working_.model));
    auto* ext = named(new QCheckBox(tr("External amplifier on output B")), "ext_amplifier");
    ext->setChecked(working_.ext_amplifier);
    nform->addRow(ext);
    auto* starts = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // The names run from "start0" to "start3". The temporary byte array lives to the end of
        // the whole expression, so its pointer is still valid inside named.
        auto* b = named(new QPushButton(tr("Input %1").arg(i)),
                        QString("start%1").arg(i).toLatin1().constData());
        b->setCheckable(true);
        // Set before the signal is connected, so that showing the present state does not call the
        // station.
        b->setChecked(station_.start_inputs() & (1u << i));
        connect(b, &QPushButton::toggled, this, [this, i](bool on) {
            // Read afresh at each toggle so that just bit i changes: with 0101 held, switching
            // input 1 on gives 0111.
            unsigned bits = station_.start_inputs();
            station_.set_start_inputs(on ? bits | (1u << i) : bits & ~(1u << i));
        });
        starts->addWidget(b);
    }
    nform->addRow(tr("Start inputs"), starts);
    top->addWidget(ins);

    auto* unit = new QGroupBox(tr("Unit under test"));
    auto* uform = new QFormLayout(unit);
    system_box_ = named(new QComboBox, "system");
    system_box_->addItems({tr("System 1"), tr("System 2"), tr("System 3")});
    uform->addRow(tr("Fixture of"), system_box_);
    for (const auto& f : kUnitFields) {
        auto* s = named(new QDoubleSpinBox, f.name);
        s->setRange(f.min, f.max);
        s->setDecimals(f.decimals);
        uform->addRow(tr(f.label), s);
    }
    for (const auto& c : kUnitChecks) uform->addRow(named(new QCheckBox(tr(c.label)), c.name));
    auto* next = named(new QPushButton(tr("Next unit")), "next_unit");
    unit_number_ = named(new QLabel, "unit_number");
    auto* row = new QHBoxLayout;
    row->addWidget(unit_number_);
    row->addWidget(next);
    uform->addRow(row);
    top->addWidget(unit);
    // Connected after the items are in, because adding the first item already changes the index.
    connect(system_box_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The fields still show the old system, so they are stored under the old index before
        // system_ moves on; the other order would put one system's edits into another.
        store_unit(system_);
        system_ = i;
        load_unit(i);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        station_.next_unit(system_);
        show_unit_number();
    });
    // Comes after the unit box has joined the dialog's layout: findChild searches the dialog's
    // children and would return null for a box without a parent.
    load_unit(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SimPanel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SimPanel::reject);
    top->addWidget(buttons);
}

void SimPanel::load_unit(int system) {
    const sim::UnitSettings& u = working_.systems[system];
    for (const auto& f : kUnitFields) findChild<QDoubleSpinBox*>(f.name)->setValue(u.*f.member);
    for (const auto& c : kUnitChecks) findChild<QCheckBox*>(c.name)->setChecked(u.*c.member);
    show_unit_number();
}

void SimPanel::store_unit(int system) {
    sim::UnitSettings& u = working_.systems[system];
    for (const auto& f : kUnitFields) u.*f.member = findChild<QDoubleSpinBox*>(f.name)->value();
    for (const auto& c : kUnitChecks) u.*c.member = findChild<QCheckBox*>(c.name)->isChecked();
}

void SimPanel::show_unit_number() {
    unit_number_->setText(tr("Unit %1").arg(station_.unit_number(system_)));
}

void SimPanel::accept() {
    // Edits to the other systems were stored when the choice changed; the one on display has yet
    // to be taken over.
    store_unit(system_);
    working_.pacing = findChild<QComboBox*>("pacing")->currentIndex() == 1 ? sim::Pacing::fast
                                                                           : sim::Pacing::realtime;
    working_.buffer_size = findChild<QComboBox*>("buffer_size")->currentData().toInt();
    working_.input_latency = findChild<QSpinBox*>("input_latency")->value();
    working_.output_latency = findChild<QSpinBox*>("output_latency")->value();
    working_.serial = findChild<QSpinBox*>("serial")->value();
    working_.model = findChild<QSpinBox*>("model")->value();
    working_.ext_amplifier = findChild<QCheckBox*>("ext_amplifier")->isChecked();
    // The file goes first. If it cannot be written, the dialog stays open with its entries and the
    // station keeps running on its former settings.
    if (!sim::write_settings_file(working_)) {
        QMessageBox::warning(this, windowTitle(), tr("simulator.txt could not be written."));
        return;
    }
    // The buttons' inputs stay pressed; the file keeps its own start inputs.
    unsigned pressed = station_.start_inputs();
    station_.configure(working_);
    station_.set_start_inputs(pressed);
    QDialog::accept();
}

}  // namespace audio::gui
