"""Start the managed runtime through the core module and show what it found."""
import tazvel.halvex as halvex

print("tazvel.halvex", halvex.VERSION, "(compatible back to", str(halvex._BACKWARD_COMPATIBILITY_THRESHOLD) + ")")
print("version object:", repr(halvex.VERSION), "major", halvex.VERSION.major)
print("PyInstaller hooks:", *halvex.get_pyinstaller_hook_dirs(), sep="\n  ")
