#pragma once
// The simulated station's control panel: the driver's own settings dialog,
// opened by the host's control_panel call (Hw. mgr. > ASIO Setup). OK takes
// the settings into the station and writes simulator.txt; the start-input
// buttons and "Next unit" act at once, like the hardware's.

#include <QDialog>

#include "platform/audio/sim/settings.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace audio::sim {
class Station;
}

namespace audio::gui {

// Registers the sim backend with this panel as its control panel.
void register_sim_backend();

class SimPanel : public QDialog {
    Q_OBJECT
  public:
    explicit SimPanel(sim::Station& station, QWidget* parent = nullptr);
    void accept() override;

  private:
    void load_unit(int system);
    void store_unit(int system);
    void show_unit_number();

    sim::Station& station_;
    sim::Settings working_;
    int system_ = 0;
    QComboBox* system_box_ = nullptr;
    QLabel* unit_number_ = nullptr;
};

}  // namespace audio::gui
