// Kanvo's entry: start the application, make the main window, run.
#include "Unit1.h"

#include "widgets/application.h"

int main()
{
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
