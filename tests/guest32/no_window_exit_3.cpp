// A 32-bit program that ends at once with exit code 3 and shows no window. scripts/test-32bit --self-check
// starts it where the shipped program is started, to show that the check of the shipped program can fail.
int main() { return 3; }
