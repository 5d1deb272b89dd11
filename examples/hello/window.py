"""The example's window, in whichever Qt 6 bindings are installed."""
try:
    from PySide6 import QtWidgets
except ImportError:
    from PyQt6 import QtWidgets


def show(facts):
    """Lists the facts, and returns when the window is closed. The launcher has no loop of its own: Qt's runs here."""
    application = QtWidgets.QApplication(["launcher"])
    dialog = QtWidgets.QDialog(windowTitle="Halvo example")
    form = QtWidgets.QFormLayout(dialog)
    for name, value in facts.items():
        form.addRow(f"<b>{name}</b>", QtWidgets.QLabel(value))

    buttons = QtWidgets.QDialogButtonBox(QtWidgets.QDialogButtonBox.StandardButton.Close)
    buttons.rejected.connect(dialog.reject)
    form.addRow(buttons)

    dialog.show()
    application.exec()
