#include "ui/preferences/preferences_dialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "ui/preferences/dialog_controls.h"
#include "ui/preferences/dialog_units.h"
#include "ui/preferences/preferences_window.h"

namespace prefs {

PreferencesDialog::PreferencesDialog(QWidget* owner, PreferencesWindow* record)
    : QDialog(owner), record_(record), applyStateTimer_(new QTimer(this)) {
  setObjectName("preferences_superhost");
  setModal(false);
  // The layout is in units of an 8-point dialog font; Arial (Liberation Sans
  // here) has the widths the layout was made for.
  setFont(QFont("Arial", 8));
  setFixedSize(DuX(347), DuY(231));

  auto* tree = new QTreeWidget(this);
  SetControlId(tree, kPageTreeId);
  tree->setGeometry(DuRect(4, 4, 76, 223));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (record_) record_->OnSelectPage();
  });

  auto* pageArea = new QLabel(this);
  SetControlId(pageArea, kPageAreaId);
  pageArea->setGeometry(DuRect(84, 4, 259, 204));

  struct ButtonSpec {
    int id;
    const char* text;
    int x;
  };
  for (const ButtonSpec& spec : {ButtonSpec{kOkButtonId, "OK", 187},
                                 {kCancelButtonId, "Cancel", 240},
                                 {kApplyButtonId, "Apply", 293}}) {
    QPushButton* button = AddButton(this, spec.id, spec.text, spec.x, 213, 50, 14);
    const int id = spec.id;
    connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    if (id == kOkButtonId) button->setDefault(true);
  }

  applyStateTimer_->setInterval(kApplyStateIntervalMs);
  connect(applyStateTimer_, &QTimer::timeout, this, [this] {
    if (record_) record_->OnApplyStateTimer();
  });
}

PreferencesDialog::~PreferencesDialog() {
  if (record_ && record_->window() == this) record_->OnDestroy();
  // The children (the tree among them) go after this body; nothing they
  // report may reach the record any more.
  record_ = nullptr;
}

void PreferencesDialog::Command(int id) {
  if (record_) record_->OnCommand(id);
}

void PreferencesDialog::reject() { Command(kEscapeCommandId); }

void PreferencesDialog::closeEvent(QCloseEvent* event) {
  // The record decides whether and how the window goes.
  event->ignore();
  Command(kCancelButtonId);
}

}  // namespace prefs
