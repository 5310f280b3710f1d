<?php
declare(strict_types=1);

namespace Escriturador;

/** Reference tables that cannot serve (missing, or holding no code); the message names the folder. */
class TabelasException extends \RuntimeException
{
}
