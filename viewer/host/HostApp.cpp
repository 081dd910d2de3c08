// host application core
