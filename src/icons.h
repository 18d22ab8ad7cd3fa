// The program's pictures. They are painted when asked for, so they are sharp at every size and scale.
#pragma once

#include <QIcon>

enum class Icon {
    None,
    Application,
    Menu,
    Back,
    Forward,
    Home,
    Reload,
    Stop,
    Lock,
    Windows,
    Close,
    Add,
    Edit,
    Delete,
    Up,
    Down,
    BrokenImage,
};

QIcon makeIcon(Icon icon);
