<?php
// Composer's autoloader when the package was installed with it, else the package's own.
$composer = __DIR__ . '/../vendor/autoload.php';
require is_file($composer) ? $composer : __DIR__ . '/../src/autoload.php';
