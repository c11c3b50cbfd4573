"""The loop of the device-file tests: runs check(tarsel, path, tmp) over
the device files named on the command line after TARSEL (all of devices/
without), prints each failure and a total, and exits 1 on any failure;
exits 77 (skipped) when gpasm, or the gputils data a test reads, is missing."""
import os, shutil, sys, tempfile


def run_over_devices(check, root, needs=()):
    if shutil.which('gpasm') is None or not all(os.path.isdir(p) for p in needs):
        print('gpasm is not installed: skipped')
        sys.exit(77)
    tarsel = os.path.abspath(sys.argv[1])
    files = sys.argv[2:] or sorted(os.path.join(root, 'devices', f) for f in os.listdir(os.path.join(root, 'devices')))
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            err = check(tarsel, path, tmp)
            if err:
                failed += 1
                print('%s: %s' % (os.path.basename(path), err))
    print('%d device files, %d failed' % (len(files), failed))
    sys.exit(1 if failed else 0)
