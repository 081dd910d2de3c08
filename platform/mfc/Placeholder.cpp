// The class-library layer; its classes arrive with the dialogs that need them.
