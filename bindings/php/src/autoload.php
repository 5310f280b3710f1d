<?php
// The classes of namespace Escriturador from this folder, for a program without
// Composer (the Debian package puts the folder in /usr/share/php/Escriturador):
//     require 'Escriturador/autoload.php';
spl_autoload_register(static function (string $class): void {
    if (str_starts_with($class, 'Escriturador\\')) {
        $file = __DIR__ . '/' . str_replace('\\', '/', substr($class, strlen('Escriturador\\'))) . '.php';
        if (is_file($file)) {
            require $file;
        }
    }
});
