#pragma once

#include <QObject>
#include <QSizeF>

namespace updater {

// The screen's layout size, shared with every view.
class UiParams : public QObject {
  Q_OBJECT
  Q_PROPERTY(QSizeF size READ size NOTIFY sizeChanged)

 public:
  using QObject::QObject;

  QSizeF size() const { return QSizeF(600, 400); }

 signals:
  void sizeChanged();
};

}  // namespace updater
